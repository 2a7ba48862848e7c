#include "dot_shapes.h"

#include <algorithm>
#include <cmath>

namespace vorlane::render {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Beyond four sigma a Gaussian pixel's alpha is below 1/255 of a level.
constexpr double kGaussianReach = 4.0;
}  // namespace

double GaussianSigma(int32_t dot_size) { return std::fabs(static_cast<double>(dot_size)) / std::sqrt(2.0 * kPi); }

double DiscCoverage(double cx, double cy, double r, int32_t px, int32_t py) {
  const double x0 = std::max<double>(px, cx - r), x1 = std::min<double>(px + 1.0, cx + r);
  if (!(x1 > x0)) return 0;
  const double y0 = py, y1 = py + 1.0;
  // The chord at x, clipped to the pixel's rows, integrated over x by the
  // midpoint rule; the chord is smooth inside the circle, so 256 steps give
  // about six digits.
  constexpr int kSteps = 256;
  const double dx = (x1 - x0) / kSteps;
  double area = 0;
  for (int k = 0; k < kSteps; ++k) {
    const double x = x0 + (k + 0.5) * dx - cx;
    const double h = std::sqrt(std::max(0.0, r * r - x * x));
    area += std::max(0.0, std::min(y1, cy + h) - std::max(y0, cy - h));
  }
  return area * dx;
}

DotStamp MakeDotStamp(DotShape shape, int32_t dot_size) {
  DotStamp stamp;
  if (dot_size == 0 || shape == DotShape::Square) return stamp;
  const double centre = dot_size / 2.0;  // from the end point, both axes
  const double reach = shape == DotShape::Disc ? std::fabs(centre) : kGaussianReach * GaussianSigma(dot_size);
  stamp.left = stamp.top = static_cast<int32_t>(std::floor(centre - reach));
  stamp.width = stamp.height = static_cast<int32_t>(std::ceil(centre + reach)) - stamp.left;
  stamp.alpha.assign(size_t(stamp.width) * size_t(stamp.height), 0.0f);
  if (shape == DotShape::Disc) {
    // Pixels fully inside the disc need no integration.
    const double r = std::fabs(centre);
    for (int32_t j = 0; j < stamp.height; ++j) {
      for (int32_t i = 0; i < stamp.width; ++i) {
        const int32_t px = stamp.left + i, py = stamp.top + j;
        const double fx = std::max(std::fabs(px - centre), std::fabs(px + 1 - centre));
        const double fy = std::max(std::fabs(py - centre), std::fabs(py + 1 - centre));
        const double a = fx * fx + fy * fy <= r * r ? 1.0 : DiscCoverage(centre, centre, r, px, py);
        stamp.alpha[size_t(j) * size_t(stamp.width) + size_t(i)] = static_cast<float>(a);
      }
    }
    return stamp;
  }
  // The Gaussian exp(-d^2 / (2 sigma^2)) averaged over each pixel: it
  // separates into one factor per axis, each a difference of the normal
  // distribution function.
  const double sigma = GaussianSigma(dot_size);
  const auto cdf = [&](double t) { return 0.5 * std::erfc(-(t - centre) / (sigma * std::sqrt(2.0))); };
  std::vector<double> axis(size_t(stamp.width));
  for (int32_t i = 0; i < stamp.width; ++i) axis[size_t(i)] = cdf(stamp.left + i + 1.0) - cdf(stamp.left + i);
  const double scale = 2.0 * kPi * sigma * sigma;
  for (int32_t j = 0; j < stamp.height; ++j) {
    for (int32_t i = 0; i < stamp.width; ++i) {
      stamp.alpha[size_t(j) * size_t(stamp.width) + size_t(i)] =
          static_cast<float>(scale * axis[size_t(i)] * axis[size_t(j)]);
    }
  }
  return stamp;
}

}  // namespace vorlane::render
