#pragma once
// The engine operations of the window: a fresh dot field, and the three
// pattern draws that share one frame.
#include <cstdint>

#include "dot_field.h"
#include "drawing_surface.h"
#include "geometry.h"
#include "int32_math.h"
#include "pair_rules.h"
#include "partner_search.h"
#include "random_source.h"
#include "settings.h"

namespace vorlane {

// What sets the three patterns apart: the partner point of a dot (radial
// search, or the dot moved ShiftDistance to the right), the end-point rule
// (turn, or mirror for the hyperbolic pattern), and the parallel pattern's
// half-shift offset, subtracted from all four coordinates after rounding.
class PairMaker {
 public:
  PairMaker(StimulusType type, Point centre, int32_t shift_distance);
  Point Partner(Point dot) const {
    return type_ == kParallel ? Point{WrapAdd(dot.x, shift_), dot.y} : RadialPartner(dot, centre_, shift_);
  }
  PairEnds Ends(Point dot, Point partner, const AngleTrig& trig) const {
    const PairEnds ends = type_ == kHyperbolic ? MirrorPair(dot, partner, trig) : TurnPair(dot, partner, trig);
    if (offset_ == 0) return ends;
    return {{WrapSub(ends.p1.x, offset_), WrapSub(ends.p1.y, offset_)},
            {WrapSub(ends.p2.x, offset_), WrapSub(ends.p2.y, offset_)}};
  }
  PairEnds operator()(Point dot, const AngleTrig& trig) const { return Ends(dot, Partner(dot), trig); }

 private:
  StimulusType type_;
  Point centre_;
  int32_t shift_;
  int32_t offset_;
};

class PatternEngine {
 public:
  PatternEngine(SettingsForm& form, DrawingSurface& surface, RandomSource& random)
      : form_(form), surface_(surface), random_(random) {}

  // Reseeds the random source, sizes the surface to the canvas and throws a
  // random dot into every cell. Draws nothing.
  void NewDotField();

  void DrawSpiral() { Draw(kSpiral); }
  void DrawParallel() { Draw(kParallel); }
  void DrawHyperbolic() { Draw(kHyperbolic); }
  // The draw of a stimulus type (0 spiral, 1 parallel, 2 hyperbolic).
  void Draw(StimulusType type);

  const DotField& Dots() const { return dots_; }
  DotField& Dots() { return dots_; }
  DrawingSurface& Surface() { return surface_; }

 private:
  SettingsForm& form_;
  DrawingSurface& surface_;
  RandomSource& random_;
  DotField dots_;
};

}  // namespace vorlane
