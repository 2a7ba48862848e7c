#pragma once
// The CSV manifest of a stimulus set: one line per picture with its file,
// every setting in the option table's order (the research options and
// lengths given in degrees included), its seed, its pairs file, the pairs it
// drew, the program's version and the command line: enough to make it again.
// A plain CSV with one header line, as spreadsheets and pandas read it
// without options.
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "set_plan.h"

namespace vorlane::render {

// What the run learnt while drawing, per picture in the plan's order.
struct DrawnPicture {
  int64_t pairs_drawn = 0;
  int64_t signal_pairs_drawn = 0;
};

struct SetRecord {
  std::vector<DrawnPicture> pictures;
  std::string command_line;  // the program and its arguments, quoted for a POSIX shell
};

// The arguments as one line a POSIX shell reads back to the same arguments.
std::string CommandLine(const std::vector<std::string>& args);

// The header line and one line per picture, in the plan's order. Each file is
// given relative to the manifest's folder.
std::string ManifestText(const SetPlan& plan, const Options& options, const SetRecord& record);

// Writes ManifestText under plan.manifest, replacing it only when complete.
void WriteManifest(const SetPlan& plan, const Options& options, const SetRecord& record);

}  // namespace vorlane::render
