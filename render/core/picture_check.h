#pragma once
// The settings of a picture checked before anything is drawn: every numeric
// text converted, and the draw's own faults met, in the order the window's
// draw meets them, so that of several faults the one the window would report
// is reported; then what the research picture cannot draw.
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "settings.h"

namespace vorlane::render {

// The picture the renderer's surface starts from: the window's start-up
// draw's 600 x 600, so that the first draw resizes from where the window's
// first draw does.
inline constexpr int32_t kStartPictureWidth = 600;
inline constexpr int32_t kStartPictureHeight = 600;

// One SN level: the text the SN field shows for it, and its value.
struct SnLevel {
  std::string text;
  int32_t value;
  bool operator==(const SnLevel&) const = default;
};

// The levels of an SN text. A text without ':' is one level, taken as the
// window takes it. FROM:TO:STEP gives FROM, FROM +- STEP, ... toward TO, TO
// included when a step lands on it; each part is converted as a field's text.
// Throws Failure (naming the SN ratio) for a part that is not a number,
// OptionError for a malformed range or a STEP that is not above 0.
std::vector<SnLevel> SnLevels(const std::string& text);

struct CheckedPicture {
  StimulusSettings values;  // as the draw reads them; SNRatio the first level's
  std::vector<SnLevel> levels;
};

// Throws Failure (naming its fields) as the draw would fail, first fault
// first, or OptionError for what the renderer does not draw: a canvas without
// pixels, smooth dots larger than kMaxSmoothDot, a density the minimum
// distance cannot hold (the message names the largest it holds). At exact
// positions the shift and dot size may be decimal texts; the draw's checks
// see them rounded.
CheckedPicture CheckPicture(const PictureSettings& settings);

// At exact positions the shift and the dot size (a line's width there) keep
// their fractions: the length given in degrees times the pixels per degree,
// or a decimal text ("10.5"); otherwise, and for the other fields, the whole
// value the draw reads.
double ExactLength(const PictureSettings& settings, Field field, int32_t whole);

// Disc and Gaussian dots are drawn up to this size: their coverage tables
// grow with its square.
inline constexpr int32_t kMaxSmoothDot = 1024;

}  // namespace vorlane::render
