/*
 * Finds each canvas pixel's covered share for a line of fixed width between two exact points.
 * Cover builds the line's rectangle as a polygon, clips it to each pixel row, clips that band to
 * each column, and takes the area of what is left. The results live in cover_, which each call
 * clears, so a returned reference lasts only until the next call.
 */
#include "exact_lines.h"

#include <algorithm>
#include <cmath>

namespace vorlane::render {

namespace {

// A convex polygon of at most 12 corners (a rectangle cut by four lines has
// at most 8).
struct Polygon {
  // Each clip by a half-plane adds at most one corner to a convex polygon: 4 + 4 = 8 fits in 12.
  double x[12], y[12];
  int n = 0;
  void Put(double px, double py) {
    x[n] = px;
    y[n] = py;
    ++n;
  }
};

// The part of the polygon on one side of a vertical (vertical = true: x =
// bound) or horizontal line: x >= bound (keep_above) or x <= bound.
Polygon Clip(const Polygon& p, bool vertical, double bound, bool keep_above) {
  Polygon out;
  for (int k = 0; k < p.n; ++k) {
    const int m = (k + 1) % p.n;
    const double a = vertical ? p.x[k] : p.y[k], b = vertical ? p.x[m] : p.y[m];
    const bool a_in = keep_above ? a >= bound : a <= bound, b_in = keep_above ? b >= bound : b <= bound;
    if (a_in) out.Put(p.x[k], p.y[k]);
    if (a_in != b_in) {
      // This runs only when exactly one end is inside, so b differs from a and the division is
      // well defined.
      const double t = (bound - a) / (b - a);
      if (vertical) {
        out.Put(bound, p.y[k] + t * (p.y[m] - p.y[k]));
      } else {
        out.Put(p.x[k] + t * (p.x[m] - p.x[k]), bound);
      }
    }
  }
  return out;
}

// Uses the shoelace formula; fabs ignores the winding. The unit square (0,0), (1,0), (1,1), (0,1)
// sums to 2, giving area 1.
double Area(const Polygon& p) {
  double twice = 0;
  for (int k = 0; k < p.n; ++k) {
    const int m = (k + 1) % p.n;
    twice += p.x[k] * p.y[m] - p.x[m] * p.y[k];
  }
  return std::fabs(twice) / 2;
}

}  // namespace

const std::vector<LineCover>& ExactLines::Cover(int32_t width, int32_t height, double x1, double y1, double x2,
                                                double y2) {
  cover_.clear();
  const double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0) || !(width_ > 0)) return cover_;
  // Half the width along the line's normal.
  const double nx = -dy / length * (width_ / 2), ny = dx / length * (width_ / 2);
  Polygon line;
  line.Put(x1 + nx, y1 + ny);
  line.Put(x2 + nx, y2 + ny);
  line.Put(x2 - nx, y2 - ny);
  line.Put(x1 - nx, y1 - ny);
  const double top = std::min({line.y[0], line.y[1], line.y[2], line.y[3]});
  const double bottom = std::max({line.y[0], line.y[1], line.y[2], line.y[3]});
  const int64_t j0 = std::max<int64_t>(0, int64_t(std::floor(top)));
  const int64_t j1 = std::min<int64_t>(height, int64_t(std::ceil(bottom)));
  for (int64_t j = j0; j < j1; ++j) {
    const Polygon band = Clip(Clip(line, false, double(j), true), false, double(j + 1), false);
    // Fewer than three corners means the row only touches the line.
    if (band.n < 3) continue;
    const double left = *std::min_element(band.x, band.x + band.n);
    const double right = *std::max_element(band.x, band.x + band.n);
    const int64_t i0 = std::max<int64_t>(0, int64_t(std::floor(left)));
    const int64_t i1 = std::min<int64_t>(width, int64_t(std::ceil(right)));
    for (int64_t i = i0; i < i1; ++i) {
      const Polygon cell = Clip(Clip(band, true, double(i), true), true, double(i + 1), false);
      if (cell.n < 3) continue;
      const double share = Area(cell);
      if (share > 0) cover_.push_back({size_t(j) * size_t(width) + size_t(i), share});
    }
  }
  return cover_;
}

}  // namespace vorlane::render
