/*
 * Computes whole-degree cosines and sines, caching noise angles 0..179, and draws a pair as one
 * line or two squares.
 */
#include "pair_rules.h"

#include <array>
#include <cmath>

#include "int32_math.h"
#include "settings.h"

namespace vorlane {

AngleTrig TrigOf(int32_t degrees) {
  const Real theta = DegreesToRadians(degrees);
  return {Cos(theta), Sin(theta)};
}

AngleTable::AngleTable(int32_t phi) : phi_(phi), phi_trig_(TrigOf(phi)) {}

const AngleTrig& AngleTable::Noise(int32_t degrees) {
  // Built on first use, once even across threads, and shared by every AngleTable.
  static const std::array<AngleTrig, 180> table = [] {
    std::array<AngleTrig, 180> t{};
    for (int32_t d = 0; d < 180; ++d) t[size_t(d)] = TrigOf(d);
    return t;
  }();
  // Unchecked: degrees must lie in 0..179; For answers phi itself, so only other angles come here.
  return table[size_t(degrees)];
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
