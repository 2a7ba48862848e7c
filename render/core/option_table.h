#pragma once
// Every option of vorlane-render, declared once: its name, its value, what
// --help says of it (and so the manual page, made from --help), whether it
// sets a picture (and so is a keyword of the Python module: the name with
// underscores), how a value sets it, and the manifest's columns it fills,
// in the order of the table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace vorlane::render {

// Picture: makes the picture (a Python keyword too). Sequence: makes the
// frames of a sequence from the pictures (a keyword of Python's frames() and
// stream()). Set: only a set of files has it. Program: asks the program
// something.
enum class OptionScope { Picture, Sequence, Set, Program };

// The headings --help groups the options under, in this order.
enum class OptionGroup { Stimulus, Appearance, Aperture, Units, Orientation, Seed, Frames, Output, Program };

// What a manifest line is made from.
struct ColumnContext {
  const PictureSettings& settings;
  const StimulusSettings& values;  // the numbers as converted
  StimulusType stimulus;
  int32_t sn;
  uint32_t seed;
  uint32_t n;  // index within the repeats
  const SequenceOptions& sequence;
  std::optional<uint32_t> frame;  // the frame of a sequence the line is of
};

struct ManifestColumn {
  std::string name;
  std::function<std::string(const ColumnContext&)> value;
};

struct OptionSpec {
  std::string name;        // "sn-ratio": --sn-ratio on the command line, sn_ratio in Python
  std::string value_name;  // "N"; empty for an option that takes no value
  std::string help;        // one paragraph of --help
  OptionGroup group;
  OptionScope scope;
  // Sets the option from a value; throws OptionError.
  std::function<void(Options&, const OptionValue&)> apply;
  std::vector<ManifestColumn> columns;

  std::string Keyword() const;  // "sn_ratio"
};

// The table, in the order of the manifest's columns.
const std::vector<OptionSpec>& OptionTable();

// The option of that name ("sn-ratio"), or null.
const OptionSpec* FindOption(std::string_view name);
// The option of a numeric field.
const OptionSpec& OptionOf(Field field);

// The name of the option nearest to a name that is none ("sn" gives
// "sn-ratio", "stimuli" "stimulus", "output" "out"); empty when none is near
// enough to be what was meant. Only options of the scopes given count.
std::string NearestOption(std::string_view name, const std::vector<OptionScope>& scopes);

// The text that --help prints.
std::string UsageText();

}  // namespace vorlane::render
