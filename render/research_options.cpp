/*
 * Small conversions for the research options: enum values to the lowercase names used in messages,
 * a real grey level to a byte, visual degrees to whole pixels, and a strict decimal parser for
 * option texts.
 */
#include "research_options.h"

#include <charconv>
#include <cmath>

namespace vorlane::render {

std::string_view PolarityName(Polarity polarity) {
  switch (polarity) {
    case Polarity::Black: return "black";
    case Polarity::White: return "white";
    case Polarity::Mixed: return "mixed";
    case Polarity::Opposite: return "opposite";
  }
  // Reached only for a value that matches no case, giving an empty name.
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
  // Clamps to 0..255 before rounding, so 300 gives 255 and -4 gives 0.
  if (!(level > 0)) return 0;  // NaN too
  if (level >= 255) return 255;
  // The default rounding mode rounds half to even.
  return static_cast<uint8_t>(std::nearbyint(level));
}

std::optional<int32_t> DegreesToPixels(double degrees, double pixels_per_degree) {
  // For example 1.5 degrees at 40 pixels per degree gives 60; a product beyond the int32 range, or
  // NaN, gives no value.
  const double pixels = std::nearbyint(degrees * pixels_per_degree);
  if (!(pixels >= -2147483648.0 && pixels <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(pixels);
}

std::optional<double> ParseDecimal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  // Only digits and one point may follow the sign, so exponents, spaces and 'inf' are refused;
  // '.5' and '5.' pass this scan.
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9') {
      ++digits;
    } else if (text[j] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // from_chars takes no '+' sign.
  const std::string_view body = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace vorlane::render
