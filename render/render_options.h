#pragma once
// The command line of vorlane-render: one option per setting of the window,
// plus the seed, the set (SN range and repeats) and the output names.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "research_options.h"
#include "settings.h"

namespace vorlane::render {

// A command line that cannot be understood: the program prints the message
// and the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The largest set one run writes.
inline constexpr uint64_t kMaxPictures = 1'000'000;

struct Options {
  // The geometries to draw, in the order given; one or more, no repeats.
  std::vector<StimulusType> stimuli{static_cast<StimulusType>(kDefaultStimulusType)};
  int32_t pair_style = kDefaultPairStyle;
  int32_t field_shape = kDefaultFieldShape;
  // The text of each numeric field, indexed by Field, exactly as given; the
  // window's default text where the option was not given. The SN ratio's
  // text may be a range FROM:TO:STEP.
  std::array<std::string, kFieldCount> texts;
  std::optional<uint32_t> seed;
  uint32_t repeat = 1;
  std::string out;                      // the output name pattern
  std::optional<std::string> manifest;  // --manifest, when given
  ResearchOptions research;
  // The lengths among the fields given in degrees, indexed by Field: their
  // texts above then hold the whole pixels they convert to.
  std::array<std::optional<double>, 8> field_degrees;
  bool help = false;
  bool version = false;  // --version: print the version and nothing else

  Options();
  const std::string& Text(Field f) const { return texts[static_cast<size_t>(f)]; }
  std::string& Text(Field f) { return texts[static_cast<size_t>(f)]; }
};

// Parses the arguments (without the program name). Throws UsageError. --help
// and --version win over everything after them; "--" ends the options (the
// program takes no other arguments); an option may be given once.
Options ParseOptions(const std::vector<std::string>& args);

// The text that --help prints.
std::string UsageText();

// Every option the command line takes, as written ("--canvas-width"), in the
// order --help describes them. Other front ends (the Python module) check
// their setting names against it.
const std::vector<std::string_view>& OptionNames();

// "spiral", "parallel", "hyperbolic"; "dots", "lines"; "square", "circular".
std::string_view StimulusName(StimulusType type);
std::string_view PairStyleName(int32_t style);
std::string_view FieldShapeName(int32_t shape);

}  // namespace vorlane::render
