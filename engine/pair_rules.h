#pragma once
// The rules the three pattern generators share: the pair's angle, the field
// mask and drawing a pair. Where the patterns differ is in pair_maker.h.
#include <cmath>
#include <cstdint>

#include "drawing_surface.h"
#include "geometry.h"
#include "int32_math.h"
#include "random_source.h"
#include "real_math.h"
#include "settings.h"

namespace vorlane {

// One draw from 0..99; if r + 1 <= sn_ratio the pair is a signal pair at phi,
// otherwise a second draw from 0..179 is its angle. signal tells which branch
// was taken (a noise angle may equal phi).
inline int32_t ChoosePairAngle(RandomSource& random, int32_t phi, int32_t sn_ratio, bool& signal) {
  const int32_t r = random.Random(100);
  signal = r + 1 <= sn_ratio;
  return signal ? phi : random.Random(180);
}
inline int32_t ChoosePairAngle(RandomSource& random, int32_t phi, int32_t sn_ratio) {
  bool signal;
  return ChoosePairAngle(random, phi, sn_ratio, signal);
}

// Cosine and sine of a whole-degree angle, in extended precision.
struct AngleTrig {
  Real c = 1;
  Real s = 0;
};
AngleTrig TrigOf(int32_t degrees);

// The cosine and sine of every angle one draw meets: the signal angle and the
// noise angles 0..179, each computed once.
class AngleTable {
 public:
  explicit AngleTable(int32_t phi);
  const AngleTrig& For(int32_t degrees) const { return degrees == phi_ ? phi_trig_ : Noise(degrees); }

 private:
  static const AngleTrig& Noise(int32_t degrees);
  int32_t phi_;
  AngleTrig phi_trig_;
};

// The field mask: square (0, and any value but 1) takes every pair; circular
// (1) takes a pair whose midpoint lies within half the canvas height of the
// canvas's exact centre, the boundary included.
inline bool InsideField(const PairEnds& ends, int32_t canvas_width, int32_t canvas_height, int32_t field_shape) {
  if (field_shape != kCircular) return true;
  // Twice the midpoint's offset from the exact centre, and the diameter: the
  // integer sums of the rule before they are halved.
  const int64_t ax = int64_t{WrapAdd(ends.p1.x, ends.p2.x)} - canvas_width;
  const int64_t ay = int64_t{WrapAdd(ends.p1.y, ends.p2.y)} - canvas_height;
  const int64_t diameter = canvas_height;
  // Below 2^25 the halves and their squares are exact in extended precision,
  // and a point outside the circle lies at least 1/4 beyond radius^2, so its
  // rounded root still exceeds the radius: comparing the integer squares
  // decides exactly as the root does.
  constexpr int64_t kExact = int64_t{1} << 25;
  if (diameter >= 0 && diameter < kExact && ax > -kExact && ax < kExact && ay > -kExact && ay < kExact) {
    return ax * ax + ay * ay <= diameter * diameter;
  }
  const Real ox = static_cast<Real>(WrapAdd(ends.p1.x, ends.p2.x)) / 2 - static_cast<Real>(canvas_width) / 2;
  const Real oy = static_cast<Real>(WrapAdd(ends.p1.y, ends.p2.y)) / 2 - static_cast<Real>(canvas_height) / 2;
  return static_cast<Real>(canvas_height) / 2 >= Sqrt(ox * ox + oy * oy);
}

// Lines (1) draw one line from P2 to P1; dots (0, and any value but 1) draw two
// squares of side dot_size, P1's first. Pen and brush are black already.
void DrawPair(DrawingSurface& surface, const PairEnds& ends, int32_t dot_size, int32_t pair_style);

}  // namespace vorlane
