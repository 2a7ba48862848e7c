#include "exact_dots.h"

#include <algorithm>
#include <cmath>

#include "dot_shapes.h"
#include "portable_math.h"

namespace vorlane::render {

namespace {
// Beyond four sigma a Gaussian pixel's share is below 1/255 of a level.
constexpr double kGaussianReach = 4.0;
// Sub-pixel samples a side for a disc's edge pixels.
constexpr int kDiscSamples = 16;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

ExactDots::ExactDots(DotShape shape, double size)
    : shape_(shape), size_(std::fabs(size)), sigma_(std::fabs(size) / std::sqrt(2.0 * kPi)) {
  switch (shape_) {
    case DotShape::Gaussian: reach_ = kGaussianReach * sigma_; break;
    case DotShape::Disc: reach_ = size_ / 2; break;
    case DotShape::Square: reach_ = size_ / 2 * std::sqrt(2.0); break;
  }
}

void ExactDots::Add(std::vector<float>& contrasts, int32_t width, int32_t height, double x, double y,
                    double contrast) {
  if (size_ == 0 || contrast == 0) return;
  // The pixels the dot can touch, clipped to the canvas: a dot costs the
  // pixels it covers on the canvas.
  const double half = shape_ == DotShape::Gaussian ? reach_ : size_ / 2;
  const int64_t i0 = std::max<int64_t>(0, int64_t(std::floor(x - half)));
  const int64_t i1 = std::min<int64_t>(width, int64_t(std::ceil(x + half)));
  const int64_t j0 = std::max<int64_t>(0, int64_t(std::floor(y - half)));
  const int64_t j1 = std::min<int64_t>(height, int64_t(std::ceil(y + half)));
  if (i0 >= i1 || j0 >= j1) return;
  float* const base = contrasts.data();
  const auto row = [&](int64_t j) { return base + size_t(j) * size_t(width); };

  if (shape_ == DotShape::Disc) {
    // The share of an edge pixel from 16 x 16 samples. The smooth discs on
    // the engine's pixels integrate it (DiscCoverage, to about 1e-6), once
    // per stamp; here every dot has a place of its own, and that integral
    // made a frame of discs some ten times slower than one of Gaussian
    // dots. The samples differ from it by up to 0.02 of a pixel's share.
    const double r = half, r2 = r * r;
    for (int64_t j = j0; j < j1; ++j) {
      float* line = row(j);
      for (int64_t i = i0; i < i1; ++i) {
        // The pixel's nearest and farthest points from the centre.
        const double nx = std::max(std::max(double(i) - x, x - double(i + 1)), 0.0);
        const double ny = std::max(std::max(double(j) - y, y - double(j + 1)), 0.0);
        const double fx = std::max(std::fabs(double(i) - x), std::fabs(double(i + 1) - x));
        const double fy = std::max(std::fabs(double(j) - y), std::fabs(double(j + 1) - y));
        double share;
        if (fx * fx + fy * fy <= r2) {
          share = 1;
        } else if (nx * nx + ny * ny >= r2) {
          continue;
        } else {
          int inside = 0;
          for (int b = 0; b < kDiscSamples; ++b) {
            const double sy = double(j) + (b + 0.5) / kDiscSamples - y;
            for (int a = 0; a < kDiscSamples; ++a) {
              const double sx = double(i) + (a + 0.5) / kDiscSamples - x;
              inside += sx * sx + sy * sy <= r2;
            }
          }
          share = double(inside) / (kDiscSamples * kDiscSamples);
        }
        line[i] += float(contrast * share);
      }
    }
    return;
  }

  // Square and Gaussian separate into one share per axis, the contrast in
  // the rows' shares.
  ax_.resize(size_t(i1 - i0));
  ay_.resize(size_t(j1 - j0));
  if (shape_ == DotShape::Square) {
    const auto overlap = [&](double lo, double hi, double centre) {
      return std::max(0.0, std::min(hi, centre + half) - std::max(lo, centre - half));
    };
    for (int64_t i = i0; i < i1; ++i) ax_[size_t(i - i0)] = float(overlap(double(i), double(i + 1), x));
    for (int64_t j = j0; j < j1; ++j) ay_[size_t(j - j0)] = float(contrast * overlap(double(j), double(j + 1), y));
  } else {
    // The Gaussian of peak 1 averaged over each pixel: 2 pi sigma^2 times the
    // product of the normal distribution's differences along each axis.
    const double scale = std::sqrt(2.0 * kPi) * sigma_;
    const double inverse = 1.0 / sigma_;
    const auto shares = [&](int64_t first, int64_t end, double centre, double factor, std::vector<float>& out) {
      const int count = int(end - first);
      borders_.resize(size_t(count) + 1);
      NormalCdfSteps(first, centre, inverse, count + 1, borders_.data());
      for (int k = 0; k < count; ++k) out[size_t(k)] = float(factor * (borders_[size_t(k) + 1] - borders_[size_t(k)]));
    };
    shares(i0, i1, x, scale, ax_);
    shares(j0, j1, y, scale * contrast, ay_);
  }
  const float* const ax = ax_.data();
  const size_t span = ax_.size();
  for (int64_t j = j0; j < j1; ++j) {
    float* const line = row(j) + i0;
    const float cy = ay_[size_t(j - j0)];
    for (size_t k = 0; k < span; ++k) line[k] += cy * ax[k];
  }
}

}  // namespace vorlane::render
