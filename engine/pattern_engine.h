#pragma once
// The engine operations of the window: a fresh dot field, and the three
// pattern draws that share one frame.
#include <cstdint>

#include "dot_field.h"
#include "drawing_surface.h"
#include "geometry.h"
#include "int32_math.h"
#include "pair_maker.h"
#include "pair_rules.h"
#include "partner_search.h"
#include "random_source.h"
#include "settings.h"

namespace vorlane {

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

  // What the last draw drew: the pairs that passed the field mask, and of
  // those the signal pairs. Counted as the draw goes (a failed draw leaves
  // what it had drawn), so that a caller who needs only the counts does not
  // read every pair back.
  struct Tally {
    int64_t pairs_drawn = 0;
    int64_t signal_pairs_drawn = 0;
  };
  const Tally& LastDraw() const { return tally_; }
  // The clock reading that seeded the last new dot field: with the settings, it
  // makes the picture again.
  uint32_t LastSeed() const { return last_seed_; }

 private:
  SettingsForm& form_;
  DrawingSurface& surface_;
  RandomSource& random_;
  DotField dots_;
  Tally tally_;
  uint32_t last_seed_ = 0;
};

}  // namespace vorlane
