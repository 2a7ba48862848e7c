/*
 * Names the research enums for text and converts research numbers: the density drawn, the signal
 * count of the exact coherence rule, degree and display-length texts, and pixels per degree. The
 * functions share no state; DisplayLengthMm and PixelsPerDegreeOfDisplay turn a display into the
 * scale DegreesToPixels uses.
 */
#include "research_options.h"

#include <array>
#include <cmath>

#include "decimal.h"
#include "options.h"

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

double DensityDrawn(const ResearchOptions& r, int32_t pair_style, int32_t block_x, int32_t block_y) {
  // Otherwise a grid cell holds one pair, two dots: blocks of 4 x 5 give 2 / 20 = 0.1 dots per
  // square pixel, and a zero block gives 0.
  if (PositionsOf(r, pair_style) == Positions::Exact && r.density) return *r.density;
  const double cell = std::fabs(double(block_x) * double(block_y));
  return cell > 0 ? 2.0 / cell : 0.0;
}

std::string_view PositionsName(Positions positions) { return positions == Positions::Exact ? "exact" : "pixels"; }

std::string_view CoherenceRuleName(CoherenceRule rule) { return rule == CoherenceRule::Exact ? "exact" : "per-pair"; }

int64_t SignalCount(int64_t n, int32_t sn) {
  if (sn <= 0) return 0;
  if (sn >= 100) return n;
  // Half to even in integers: n = 15, sn = 50 gives q = 750, k = 7, rest 50 with k odd, so 8; n =
  // 5 at 50 keeps 2.
  const int64_t q = n * sn;
  int64_t k = q / 100;
  const int64_t rest = q % 100;
  if (rest > 50 || (rest == 50 && k % 2 == 1)) ++k;
  return k;
}

std::optional<std::string_view> DegreeNumber(std::string_view text) {
  // Longest first: "degrees" also ends in "s", "degree" in "e".
  for (std::string_view unit : {"degrees", "degree", "deg", "\u00B0"}) {
    // The text must be longer than the unit, so a bare unit has no number.
    if (text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit) {
      return text.substr(0, text.size() - unit.size());
    }
  }
  return std::nullopt;
}

double DisplayLengthMm(std::string_view option, std::string_view text, double max_mm) {
  static constexpr std::array<std::pair<std::string_view, double>, 2> kUnits{{{"cm", 10.0}, {"mm", 1.0}}};
  const std::string taken = "a length with its unit, cm or mm (such as 57cm or 570mm)";
  for (const auto& [unit, mm] : kUnits) {
    // A number that does not parse ends the search with the units message.
    if (text.size() <= unit.size() || text.substr(text.size() - unit.size()) != unit) continue;
    std::string_view number = text.substr(0, text.size() - unit.size());
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    const std::optional<double> value = ParseDecimal(number);
    if (!value) break;
    const double length = *value * mm;
    // Negated, so that NaN is refused too.
    if (!(length > 0 && length <= max_mm)) {
      throw OptionError(option, "'" + std::string(text) + "' is not above 0 and at most " + ShortDecimal(max_mm) +
                                    "mm");
    }
    return length;
  }
  throw OptionError(option, "'" + std::string(text) + "' is not " + taken);
}

double PixelsPerDegreeOfDisplay(double distance_mm, double width_mm, int32_t width_pixels) {
  constexpr double kTwiceTanHalfDegree = 0.01745373558151758;  // 2 tan(0.5 deg), correctly rounded
  return static_cast<double>(width_pixels) / width_mm * (distance_mm * kTwiceTanHalfDegree);
}

std::optional<int32_t> DegreesToPixels(double degrees, double pixels_per_degree) {
  const double pixels = std::nearbyint(degrees * pixels_per_degree);
  // Negated, so that NaN and infinities also give empty.
  if (!(pixels >= -2147483648.0 && pixels <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(pixels);
}

}  // namespace vorlane::render
