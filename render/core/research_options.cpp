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

double DensityDrawn(const ResearchOptions& r, int32_t pair_style, int32_t block_x, int32_t block_y) {
  if (PositionsOf(r, pair_style) == Positions::Exact && r.density) return *r.density;
  const double cell = std::fabs(double(block_x) * double(block_y));
  return cell > 0 ? 2.0 / cell : 0.0;
}

std::string_view PositionsName(Positions positions) { return positions == Positions::Exact ? "exact" : "pixels"; }

std::string_view CoherenceRuleName(CoherenceRule rule) { return rule == CoherenceRule::Exact ? "exact" : "per-pair"; }

int64_t SignalCount(int64_t n, int32_t sn) {
  if (sn <= 0) return 0;
  if (sn >= 100) return n;
  const int64_t q = n * sn;
  int64_t k = q / 100;
  const int64_t rest = q % 100;
  if (rest > 50 || (rest == 50 && k % 2 == 1)) ++k;
  return k;
}

std::optional<int32_t> DegreesToPixels(double degrees, double pixels_per_degree) {
  const double pixels = std::nearbyint(degrees * pixels_per_degree);
  if (!(pixels >= -2147483648.0 && pixels <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(pixels);
}

}  // namespace vorlane::render
