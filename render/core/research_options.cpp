#include "research_options.h"

#include <cmath>

namespace vorlane::render {

std::string_view PolarityName(Polarity polarity) {
  switch (polarity) {
    case Polarity::Black: return "black";
    case Polarity::White: return "white";
    case Polarity::Mixed: return "mixed";
    case Polarity::Opposite: return "opposite";
  }
  return "";
}

std::string_view DotShapeName(DotShape shape) {
  switch (shape) {
    case DotShape::Square: return "square";
    case DotShape::Disc: return "disc";
    case DotShape::Gaussian: return "gaussian";
  }
  return "";
}

std::string_view CoherenceRuleName(CoherenceRule rule) { return rule == CoherenceRule::Exact ? "exact" : "per-pair"; }

uint8_t LevelByte(double level) {
  if (!(level > 0)) return 0;  // NaN too
  if (level >= 255) return 255;
  // The default rounding mode rounds half to even.
  return static_cast<uint8_t>(std::nearbyint(level));
}

std::optional<int32_t> DegreesToPixels(double degrees, double pixels_per_degree) {
  const double pixels = std::nearbyint(degrees * pixels_per_degree);
  if (!(pixels >= -2147483648.0 && pixels <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(pixels);
}

}  // namespace vorlane::render
