#include "pair_rules.h"

#include <array>
#include <cmath>

#include "int32_math.h"
#include "settings.h"

namespace vorlane {

int32_t ChoosePairAngle(RandomSource& random, int32_t phi, int32_t sn_ratio) {
  const int32_t r = random.Random(100);
  if (r + 1 <= sn_ratio) return phi;
  return random.Random(180);
}

AngleTrig TrigOf(int32_t degrees) {
  const Real theta = DegreesToRadians(degrees);
  return {std::cos(theta), std::sin(theta)};
}

AngleTable::AngleTable(int32_t phi) : phi_(phi), phi_trig_(TrigOf(phi)) {}

const AngleTrig& AngleTable::Noise(int32_t degrees) {
  static const std::array<AngleTrig, 180> table = [] {
    std::array<AngleTrig, 180> t{};
    for (int32_t d = 0; d < 180; ++d) t[size_t(d)] = TrigOf(d);
    return t;
  }();
  return table[size_t(degrees)];
}

namespace {
struct HalfAndMid {
  Real hx, hy, mx, my;
};
HalfAndMid Halves(Point dot, Point partner) {
  return {static_cast<Real>(WrapSub(partner.x, dot.x)) / 2, static_cast<Real>(WrapSub(partner.y, dot.y)) / 2,
          static_cast<Real>(WrapAdd(dot.x, partner.x)) / 2, static_cast<Real>(WrapAdd(dot.y, partner.y)) / 2};
}
PairEnds Ends(const HalfAndMid& h, Real u, Real w) {
  return {{RoundToPixel(h.mx + u), RoundToPixel(h.my + w)}, {RoundToPixel(h.mx - u), RoundToPixel(h.my - w)}};
}
}  // namespace

PairEnds TurnPair(Point dot, Point partner, const AngleTrig& t) {
  const HalfAndMid h = Halves(dot, partner);
  const Real cx = t.c * h.hx, sy = t.s * h.hy, cy = t.c * h.hy, sx = t.s * h.hx;
  return Ends(h, cx + sy, cy - sx);
}

PairEnds MirrorPair(Point dot, Point partner, const AngleTrig& t) {
  const HalfAndMid h = Halves(dot, partner);
  const Real sy = t.s * h.hy, cx = t.c * h.hx, sx = t.s * h.hx, cy = t.c * h.hy;
  return Ends(h, sy - cx, sx + cy);
}

bool InsideField(const PairEnds& ends, int32_t canvas_width, int32_t canvas_height, int32_t field_shape) {
  if (field_shape != kCircular) return true;
  const Real ox = static_cast<Real>(WrapAdd(ends.p1.x, ends.p2.x)) / 2 - static_cast<Real>(canvas_width) / 2;
  const Real oy = static_cast<Real>(WrapAdd(ends.p1.y, ends.p2.y)) / 2 - static_cast<Real>(canvas_height) / 2;
  const Real radius = static_cast<Real>(canvas_height) / 2;
  const Real squared = ox * ox + oy * oy;
  // Below 2^24 the squares are exact multiples of 1/4, so a point outside the
  // circle lies at least 1/4 beyond radius^2 and its rounded root still
  // exceeds the radius: comparing squares decides exactly as the root does.
  constexpr Real kExact = 16777216.0L;
  if (radius >= 0 && radius < kExact && std::fabs(ox) < kExact && std::fabs(oy) < kExact) {
    return squared <= radius * radius;
  }
  return radius >= std::sqrt(squared);
}

void DrawPair(DrawingSurface& surface, const PairEnds& ends, int32_t dot_size, int32_t pair_style) {
  if (pair_style == kLines) {
    surface.MoveTo(ends.p2.x, ends.p2.y);
    surface.LineTo(ends.p1.x, ends.p1.y);
    return;
  }
  surface.Rectangle(ends.p1.x, ends.p1.y, WrapAdd(ends.p1.x, dot_size), WrapAdd(ends.p1.y, dot_size));
  surface.Rectangle(ends.p2.x, ends.p2.y, WrapAdd(ends.p2.x, dot_size), WrapAdd(ends.p2.y, dot_size));
}

}  // namespace vorlane
