/*
 * Checks picture settings before drawing. CheckPicture converts each field's text to an integer
 * through CheckDrawSettings and expands the SN ratio text into levels. It refuses dot sizes,
 * minimum distances and canvases that the renderer cannot draw. SnLevels turns a single number, or
 * FROM:TO:STEP, into levels that keep the text each one shows. ExactLength gives shift distance
 * and dot size a fractional length at exact positions. Failures throw OptionError, with usage
 * false for values that are well formed but make no picture.
 */
#include "picture_check.h"

#include <cmath>

#include "decimal.h"
#include "exact_pairs.h"
#include "failure.h"
#include "int_conversion.h"
#include "pattern_engine.h"

namespace vorlane::render {

std::vector<SnLevel> SnLevels(const std::string& text) {
  // A text with no colon is one level, its text kept as given: '12' gives {"12", 12}.
  if (text.find(':') == std::string::npos) return {{text, FieldToInt(text, Field::SNRatio)}};

  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at every colon, so '1:2' or '1:2:3:4' yields the wrong count of parts and is refused
  // below.
  for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1) {
    parts.push_back(text.substr(start, colon - start));
  }
  parts.push_back(text.substr(start));
  if (parts.size() != 3) throw OptionError("sn-ratio", "'" + text + "' is not FROM:TO:STEP");
  const int64_t from = FieldToInt(parts[0], Field::SNRatio);
  const int64_t to = FieldToInt(parts[1], Field::SNRatio);
  const int64_t step = FieldToInt(parts[2], Field::SNRatio);
  if (step <= 0) throw OptionError("sn-ratio", "STEP must be above 0 in '" + text + "'");

  // 64-bit arithmetic: no value between FROM and TO leaves the 32-bit range.
  const int64_t count = (from <= to ? to - from : from - to) / step + 1;
  // For example, 10:0:3 gives (10 - 0) / 3 + 1 = 4 levels, namely 10, 7, 4 and 1; TO itself need
  // not be reached.
  if (static_cast<uint64_t>(count) > kMaxPictures) {
    throw OptionError("sn-ratio", "'" + text + "' gives " + std::to_string(count) + " levels; a set has at most " +
                                      std::to_string(kMaxPictures) + " pictures");
  }
  std::vector<SnLevel> levels;
  levels.reserve(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    const auto value = static_cast<int32_t>(from <= to ? from + k * step : from - k * step);
    // The field shows the value as decimal text, as the ramp writes it.
    levels.push_back({std::to_string(value), value});
  }
  return levels;
}

namespace {

// Only shift distance and dot size keep a fraction, and only when the research options put the
// pairs at exact positions.
bool KeepsFraction(const PictureSettings& settings, Field field) {
  return (field == Field::ShiftDistance || field == Field::DotSize) &&
         PositionsOf(settings.research, settings.pair_style) == Positions::Exact;
}

// A decimal text with a fraction, at most 2^31 - 1 either way.
std::optional<double> Fraction(const std::string& text) {
  // A text without a point is left to FieldToInt, even at exact positions.
  if (text.find('.') == std::string::npos) return std::nullopt;
  const std::optional<double> value = ParseDecimal(text);
  if (!value || !(std::fabs(*value) <= 2147483647.0)) return std::nullopt;
  return value;
}

// x > 0 to three significant digits, rounded down: a limit stays one.
double ThreeDigits(double x) {
  // For example, x = 0.012345 gives log10 of about -1.91, floor -2, scale 10^4, and so 0.0123.
  const double scale = std::pow(10.0, 2 - std::floor(std::log10(x)));
  return std::floor(x * scale) / scale;
}

void CheckMinDistance(const PictureSettings& settings, const StimulusSettings& v) {
  const ResearchOptions& r = settings.research;
  if (!(r.min_distance > 0)) return;
  const double asked = DensityDrawn(r, settings.pair_style, v.BlockSizeX, v.BlockSizeY);
  for (const StimulusType type : settings.stimuli) {
    ExactLayout layout;
    layout.type = type;
    layout.shift = ExactLength(settings, Field::ShiftDistance, v.ShiftDistance);
    layout.research = r;
    // Each stimulus type is checked with its own layout, and the first one whose limit is below
    // the asked density is refused; the message rounds the limit down, so the number it gives is
    // still allowed.
    if (asked <= MaxMinDistanceDensity(layout)) continue;
    const double most = ThreeDigits(MaxMinDistanceDensity(layout));
    std::string per_degree;
    if (r.pixels_per_degree) {
      const double ppd2 = *r.pixels_per_degree * *r.pixels_per_degree;
      per_degree =
          " (" + ShortDecimal(ThreeDigits(most * ppd2)) + " per square degree; " + ShortDecimal(asked * ppd2) + " asked)";
    }
    throw OptionError("min-distance",
                      ShortDecimal(r.min_distance) + " pixels keeps " + std::string(StimulusName(type)) +
                          " pairs' centres " + ShortDecimal(CentreSpacing(layout)) +
                          " pixels apart, which holds at most " + ShortDecimal(most) + " dots per square pixel; " +
                          ShortDecimal(asked) + " are asked" + per_degree +
                          ": ask a lower {--density} (larger block sizes) or a smaller distance",
                      false);
  }
}

}  // namespace

double ExactLength(const PictureSettings& settings, Field field, int32_t whole) {
  // Otherwise, degrees times pixels per degree take precedence over a decimal text, and the whole
  // value is the fallback.
  if (!KeepsFraction(settings, field)) return whole;
  const auto& degrees = settings.field_degrees[static_cast<size_t>(field)];
  if (degrees && settings.research.pixels_per_degree) return *degrees * *settings.research.pixels_per_degree;
  if (const auto fraction = Fraction(settings.Text(field))) return *fraction;
  return whole;
}

CheckedPicture CheckPicture(const PictureSettings& settings) {
  CheckedPicture checked;
  checked.values = CheckDrawSettings(
      [&](Field f) {
        if (KeepsFraction(settings, f)) {
          // A fractional text is rounded to the nearest integer for the draw checks, while
          // ExactLength keeps the fraction for drawing.
          if (const auto fraction = Fraction(settings.Text(f))) return static_cast<int32_t>(std::nearbyint(*fraction));
        }
        if (f != Field::SNRatio) return FieldToInt(settings.Text(f), f);
        // The SN text is expanded once, and the first level stands in for the field during the
        // check; all levels are kept in checked.levels.
        if (checked.levels.empty()) checked.levels = SnLevels(settings.Text(f));
        return checked.levels.front().value;
      },
      kStartPictureWidth, kStartPictureHeight);
  const StimulusSettings& v = checked.values;
  if (settings.research.dot_shape != DotShape::Square && settings.pair_style == kDots &&
      (v.DotSize > kMaxSmoothDot || v.DotSize < -kMaxSmoothDot)) {
    throw OptionError("dot-size",
                      std::to_string(v.DotSize) + " (" + std::string(DotShapeName(settings.research.dot_shape)) +
                          " dots are drawn up to " + std::to_string(kMaxSmoothDot) + " pixels)",
                      false);
  }
  const ResearchOptions& r = settings.research;
  // This check comes before the canvas checks and keeps usage true, so it is reported as a usage
  // error.
  if (r.min_distance > 0 && PositionsOf(r, settings.pair_style) != Positions::Exact) {
    throw OptionError("min-distance", "keeps dots apart at exact positions only ({--positions} exact)");
  }
  if (v.CanvasWidth <= 0) {
    throw OptionError("canvas-width",
                      std::to_string(v.CanvasWidth) + " (a picture needs a canvas at least 1 pixel wide)", false);
  }
  if (v.CanvasHeight <= 0) {
    throw OptionError("canvas-height",
                      std::to_string(v.CanvasHeight) + " (a picture needs a canvas at least 1 pixel high)", false);
  }
  CheckMinDistance(settings, v);
  return checked;
}

}  // namespace vorlane::render
