#pragma once
// The plan of a stimulus set: every picture with its file, stimulus type, SN
// ratio and seed, made and checked before anything is drawn or written.
#include <cstdint>
#include <string>
#include <vector>

#include "render_options.h"
#include "settings.h"

namespace vorlane::render {

// One SN level: the text the SN field shows for it, and its value.
struct SnLevel {
  std::string text;
  int32_t value;
  bool operator==(const SnLevel&) const = default;
};

// The levels of an --sn-ratio text. A text without ':' is one level, taken as
// the window takes it. FROM:TO:STEP gives FROM, FROM +- STEP, ... toward TO,
// TO included when a step lands on it; each part is converted as a field's
// text. Throws Failure for a part that is not a number, UsageError for a
// malformed range or a STEP that is not above 0.
std::vector<SnLevel> SnLevels(const std::string& text);

// The output name pattern, parsed once: literal text and placeholders.
class NamePattern {
 public:
  // Throws UsageError for an unknown or unterminated placeholder.
  explicit NamePattern(const std::string& pattern);
  std::string Expand(StimulusType stimulus, int32_t sn, uint32_t seed, uint32_t n) const;
  bool Uses(std::string_view placeholder) const;

 private:
  enum class Part { Literal, Sn, Seed, Stimulus, N };
  std::vector<std::pair<Part, std::string>> parts_;
};

struct Picture {
  std::string file;  // the expanded output name
  std::string key;   // the file's absolute, normalised path: two pictures with one key are one file
  StimulusType stimulus;
  SnLevel sn;
  uint32_t seed;
  uint32_t n;  // index within the repeats of its level, from 0
};

struct SetPlan {
  // In the order they are drawn: stimulus types in the order given, then SN
  // levels, then repeats.
  std::vector<Picture> pictures;
  // The converted numeric settings, for the manifest (SNRatio is per picture).
  StimulusSettings values;
  int32_t pair_style = kDefaultPairStyle;
  int32_t field_shape = kDefaultFieldShape;
  std::string manifest;  // empty when the set gets none
  std::string manifest_key;
};

// Converts every numeric text and checks the dot field's room and divisions
// in the order the window's draw meets them (Failure with the message the
// window would show first), lays out the set from the seed S, and refuses (UsageError) a set
// whose names would put two pictures, or a picture and the manifest, in one
// file.
SetPlan PlanSet(const Options& options, uint32_t seed);

// A canvas without pixels makes no picture in any format: Failure named by its
// option, as every refused value is.
void CheckCanvasHasPixels(const StimulusSettings& values);

// The absolute, normalised path of a name, links in existing folders
// resolved.
std::string PathKey(const std::string& name);

}  // namespace vorlane::render
