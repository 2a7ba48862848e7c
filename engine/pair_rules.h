#pragma once
// The rules the three pattern generators share: the pair's angle, turning or
// mirroring a pair about its midpoint, the field mask and drawing a pair.
#include <cstdint>

#include "drawing_surface.h"
#include "geometry.h"
#include "random_source.h"
#include "real_math.h"

namespace vorlane {

// One draw from 0..99; if r + 1 <= sn_ratio the pair is a signal pair at phi,
// otherwise a second draw from 0..179 is its angle.
int32_t ChoosePairAngle(RandomSource& random, int32_t phi, int32_t sn_ratio);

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
  const AngleTrig& For(int32_t degrees) const {
    return degrees == phi_ ? phi_trig_ : Noise(degrees);
  }

 private:
  static const AngleTrig& Noise(int32_t degrees);
  int32_t phi_;
  AngleTrig phi_trig_;
};

// The pair of dot and partner turned about its midpoint by the angle
// (counter-clockwise as the surface is seen): P1 the partner, P2 the dot.
PairEnds TurnPair(Point dot, Point partner, const AngleTrig& t);
// The pair mirrored across a line through its midpoint (hyperbolic pattern).
PairEnds MirrorPair(Point dot, Point partner, const AngleTrig& t);

// The field mask: square (0, and any value but 1) takes every pair; circular
// (1) takes a pair whose midpoint lies within half the canvas height of the
// canvas's exact centre, the boundary included.
bool InsideField(const PairEnds& ends, int32_t canvas_width, int32_t canvas_height, int32_t field_shape);

// Lines (1) draw one line from P2 to P1; dots (0, and any value but 1) draw two
// squares of side dot_size, P1's first. Pen and brush are black already.
void DrawPair(DrawingSurface& surface, const PairEnds& ends, int32_t dot_size, int32_t pair_style);

}  // namespace vorlane
