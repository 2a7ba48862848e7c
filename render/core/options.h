#pragma once
// What a picture, and a set of pictures, is made from: the settings every
// front end builds (the renderer from its command line, the Python module
// from keywords), as typed values; option_parsing.h sets them. The numeric fields of the window stay
// texts, exactly as the window's fields would hold them, since the engine
// reads them so.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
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

// A value that an option refuses, named by the option's name in the option
// table ("sn-ratio"); the message leaves the name out, so that each front end
// puts its own spelling in front ("--sn-ratio: ...", "sn_ratio: ...").
// Malformed values are usage errors (exit 2); values that are well formed but
// make no picture the renderer draws are not (exit 1).
class OptionError : public std::runtime_error {
 public:
  OptionError(std::string_view option, const std::string& message, bool usage = true)
      : std::runtime_error(message), option_(option), usage_(usage) {}
  const std::string& option() const { return option_; }
  bool usage() const { return usage_; }

 private:
  std::string option_;
  bool usage_;
};

// The largest set one run writes.
inline constexpr uint64_t kMaxPictures = 1'000'000;
// The most pictures drawn at once (--jobs).
inline constexpr uint32_t kMaxJobs = 256;

// Everything that makes the pictures.
struct PictureSettings {
  // The geometries to draw, in the order given; one or more, no repeats.
  std::vector<StimulusType> stimuli{static_cast<StimulusType>(kDefaultStimulusType)};
  int32_t pair_style = kDefaultPairStyle;
  int32_t field_shape = kDefaultFieldShape;
  // The text of each numeric field, indexed by Field, exactly as given; the
  // window's default text where it was not given. The SN ratio's text may be
  // a range FROM:TO:STEP.
  std::array<std::string, kFieldCount> texts;
  // The lengths among the fields given in degrees, indexed by Field: their
  // texts above hold the whole pixels they convert to.
  std::array<std::optional<double>, kFieldCount> field_degrees;
  ResearchOptions research;
  std::optional<uint32_t> seed;
  // The type the window's stimulus-type selector showed before its draw: a
  // different one makes the draw run twice, as the window's does.
  std::optional<StimulusType> previous_type;

  PictureSettings();
  const std::string& Text(Field f) const { return texts[static_cast<size_t>(f)]; }
  std::string& Text(Field f) { return texts[static_cast<size_t>(f)]; }
  bool operator==(const PictureSettings&) const = default;
};

// What only a set of files has.
struct SetOptions {
  uint32_t repeat = 1;
  std::string out;                      // the output name pattern
  std::optional<std::string> manifest;  // --manifest, when given
  std::optional<std::string> pairs;     // the --pairs name pattern
  uint32_t jobs = 0;                    // 0: one per processor the program may use
};

// What makes a sequence of frames (a dynamic pattern) of each picture.
struct SequenceOptions {
  // --frames: frames per picture, each drawn from the picture's frame seeds
  // (frames.h); empty for still pictures, drawn from their seeds themselves.
  std::optional<uint32_t> frames;
  std::optional<double> frame_rate;  // frames per second, recorded for players
  // Frames each pair lives before a new pair takes its place; 0 for none
  // (every frame a fresh pattern).
  uint32_t lifetime = 0;
  bool operator==(const SequenceOptions&) const = default;
};

struct Options {
  PictureSettings picture;
  SetOptions set;
  SequenceOptions sequence;
  bool help = false;
  bool version = false;
};

// A value as a front end hands it over: the command line's text, or a
// Python int or float.
using OptionValue = std::variant<std::string, int64_t, double>;

// "spiral", "parallel", "hyperbolic"; "dots", "lines"; "square", "circular".
std::string_view StimulusName(StimulusType type);
std::string_view PairStyleName(int32_t style);
std::string_view FieldShapeName(int32_t shape);

}  // namespace vorlane::render
