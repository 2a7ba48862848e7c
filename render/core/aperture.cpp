/*
 * Decides whether a dot pair clears the inner aperture or fits within the outer one, builds a
 * per-pixel contrast envelope, and draws the fixation disc. Both aperture tests use ReachOf, which
 * reduces a pair to its midpoint's distance from the canvas centre and its half length plus
 * rounding. The envelope multiplies one Ramp per edge. FixationCover lists the covered pixels
 * once, and BlendCover mixes them into the levels.
 */
#include "aperture.h"

#include <algorithm>
#include <cmath>

#include "dot_shapes.h"
#include "int32_math.h"

namespace vorlane::render {

namespace {
// This is a raised cosine from 0 at the edge to 1 at `edge` pixels inside. At inside = edge / 2 it
// gives 0.5 - 0.5 cos(pi / 2) = 0.5. ApertureEnvelope calls it only with edge > 0.
double Ramp(double inside, double edge) {
  if (inside <= 0) return 0;
  if (inside >= edge) return 1;
  return 0.5 - 0.5 * std::cos(3.14159265358979323846 * inside / edge);
}

// How far the pair's two dot centres can lie from the canvas's centre: the
// distance of their midpoint, and half the pair's length plus the rounding.
struct Reach {
  double centre, half;
};

Reach ReachOf(Point dot, Point partner, int32_t offset, double dot_offset, int32_t canvas_width,
              int32_t canvas_height) {
  // Example: dot (10, 10), partner (20, 10), offset 0 and dot_offset 0.5 on a 20 x 20 canvas give
  // mx = 15.5 - 10 = 5.5, my = 0.5 and half = 5 + 0.707.
  const double mx = (double(dot.x) + partner.x) / 2 - offset + dot_offset - canvas_width / 2.0;
  const double my = (double(dot.y) + partner.y) / 2 - offset + dot_offset - canvas_height / 2.0;
  return {std::hypot(mx, my), std::hypot(double(partner.x) - dot.x, double(partner.y) - dot.y) / 2 + std::sqrt(0.5)};
}

}  // namespace

bool OutsideInnerAperture(Point dot, Point partner, int32_t offset, double dot_offset, int32_t inner,
                          int32_t canvas_width, int32_t canvas_height) {
  if (inner <= 0) return true;
  const Reach r = ReachOf(dot, partner, offset, dot_offset, canvas_width, canvas_height);
  return r.centre >= inner + r.half;
}

bool InsideOuterAperture(Point dot, Point partner, int32_t offset, double dot_offset, int32_t outer,
                         int32_t canvas_width, int32_t canvas_height) {
  if (outer <= 0) return true;
  const Reach r = ReachOf(dot, partner, offset, dot_offset, canvas_width, canvas_height);
  return r.centre + r.half <= outer;
}

std::vector<float> ApertureEnvelope(int32_t width, int32_t height, bool circular, int32_t inner, int32_t edge,
                                    int32_t outer) {
  std::vector<float> envelope(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1.0f);
  // Without a soft edge the envelope stays 1 everywhere, even outside the field.
  if (edge <= 0) return envelope;
  const double cx = width / 2.0, cy = height / 2.0, field = height / 2.0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double r = std::hypot(px - cx, py - cy);
      // The circular field's radius is height / 2 whatever the width. The square field measures to
      // the nearest border.
      const double to_outer = circular ? field - r : std::min(std::min(px, width - px), std::min(py, height - py));
      double g = Ramp(to_outer, edge);
      if (inner > 0) g *= Ramp(r - inner, edge);
      if (outer > 0) g *= Ramp(outer - r, edge);
      envelope[size_t(y) * size_t(width) + size_t(x)] = static_cast<float>(g);
    }
  }
  return envelope;
}

void DrawFixation(std::vector<double>& levels, int32_t width, int32_t height, int32_t diameter, double level) {
  BlendCover(levels, FixationCover(width, height, diameter), level);
}

std::vector<CoveredPixel> FixationCover(int32_t width, int32_t height, int32_t diameter) {
  std::vector<CoveredPixel> cover;
  if (diameter <= 0) return cover;
  const double cx = width / 2.0, cy = height / 2.0, r = diameter / 2.0;
  // The box is clipped to the canvas. Example: width 11 and diameter 4 give cx = 5.5 and columns 3
  // to 8. Column 8 starts past the disc's edge at 7.5, so it is listed with share 0, which
  // BlendCover leaves unchanged.
  const int32_t x0 = std::max(0, int32_t(std::floor(cx - r))), x1 = std::min(width - 1, int32_t(std::ceil(cx + r)));
  const int32_t y0 = std::max(0, int32_t(std::floor(cy - r))), y1 = std::min(height - 1, int32_t(std::ceil(cy + r)));
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      cover.push_back({size_t(y) * size_t(width) + size_t(x), DiscCoverage(cx, cy, r, x, y)});
    }
  }
  return cover;
}

void BlendCover(std::vector<double>& levels, const std::vector<CoveredPixel>& cover, double level) {
  for (const CoveredPixel& c : cover) {
    double& v = levels[c.index];
    // This is a linear mix: share 1 sets the level, and share 0 keeps the pixel. `levels` must
    // span the width the cover was built with.
    v = v * (1 - c.share) + level * c.share;
  }
}

}  // namespace vorlane::render
