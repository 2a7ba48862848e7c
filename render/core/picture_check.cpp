#include "picture_check.h"

#include "failure.h"
#include "int_conversion.h"
#include "pattern_engine.h"

namespace vorlane::render {

std::vector<SnLevel> SnLevels(const std::string& text) {
  if (text.find(':') == std::string::npos) return {{text, FieldToInt(text, Field::SNRatio)}};

  std::vector<std::string> parts;
  size_t start = 0;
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

CheckedPicture CheckPicture(const PictureSettings& settings) {
  CheckedPicture checked;
  checked.values = CheckDrawSettings(
      [&](Field f) {
        if (f != Field::SNRatio) return FieldToInt(settings.Text(f), f);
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
  if (r.positions == Positions::Exact && settings.pair_style == kLines) {
    throw OptionError("positions", "exact places dots; lines are drawn on pixels");
  }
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
  return checked;
}

}  // namespace vorlane::render
