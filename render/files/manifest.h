#pragma once
// The CSV manifest of a stimulus set: one line per picture with its file,
// every setting in the option table's order (the research options and
// lengths given in degrees included), its seed, its pairs file, the pairs it
// drew, the program's version and the command line: enough to make it again.
// A plain CSV with one header line, as spreadsheets and pandas read it
// without options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "png_encoder.h"
#include "set_plan.h"

namespace vorlane::render {

// What a picture's drawing learnt, for its line.
struct DrawnPicture {
  int64_t pairs_drawn = 0;
  int64_t signal_pairs_drawn = 0;
};

// The arguments as one line a POSIX shell reads back to the same arguments.
std::string CommandLine(const std::vector<std::string>& args);

// The header line.
std::string ManifestHeader();
// The line of picture k of the plan, or of one frame of it: the frame its
// file holds, or one of a stack's frames (a stack has a line per frame).
// Each file is given relative to the manifest's folder.
std::string ManifestLine(const SetPlan& plan, const Options& options, size_t k, const DrawnPicture& drawn,
                         const std::string& command_line, std::optional<uint32_t> frame = std::nullopt);

// The record a picture's file carries where its format has room (PNG text
// chunks, TIFF tags): the program and its version, the picture's settings
// and seed as "name=value" lines with the manifest's names, and the run's
// command line.
PngText PictureRecord(const SetPlan& plan, const Options& options, size_t k, const std::string& command_line);

// Refuses (OptionError, named "manifest") a manifest that is there already
// and describes a file this set does not write, or that is no manifest at
// all: replacing it would lose the only record of other pictures. An empty
// file, or one that lists only files of this set (a run of the same set
// again), may be replaced.
void CheckExistingManifest(const SetPlan& plan);

// The manifest as the run goes: the header replaces the old manifest before
// the first picture, and each picture's line is added as soon as the picture
// is in place, with one write, so that whenever and however the run stops
// the manifest lists exactly the pictures in place, each as it is.
class ManifestJournal {
 public:
  // Writes the header. Fails as a save does.
  ManifestJournal(const SetPlan& plan, const Options& options, std::string command_line);
  ~ManifestJournal();
  ManifestJournal(const ManifestJournal&) = delete;
  ManifestJournal& operator=(const ManifestJournal&) = delete;

  // Adds the line of picture k (or of its frame, as ManifestLine). Fails
  // with the write error.
  void Add(size_t k, const DrawnPicture& drawn, std::optional<uint32_t> frame = std::nullopt);
  // Adds lines made by ManifestLine, all with one write.
  void AddLines(const std::string& lines);
  // Puts what was added on disk. Fails with the write error.
  void Finish();

 private:
  const SetPlan& plan_;
  const Options& options_;
  std::string command_line_;
  int fd_ = -1;
  bool regular_ = true;
};

}  // namespace vorlane::render
