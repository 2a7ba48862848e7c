#pragma once
// The engine operations of the window: a fresh dot field, and the three
// pattern draws that share one frame.
#include <atomic>
#include <cstdint>
#include <functional>

#include "dot_field.h"
#include "drawing_surface.h"
#include "geometry.h"
#include "int32_math.h"
#include "pair_maker.h"
#include "pair_receiver.h"
#include "pair_rules.h"
#include "partner_search.h"
#include "random_source.h"
#include "settings.h"

namespace vorlane {

// A draw given up because its caller asked (SetCancel): no failure of the
// settings, and nothing the window ever meets.
struct DrawCancelled {};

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
  // The draw of a stimulus type (0 spiral, 1 parallel, 2 hyperbolic). A
  // receiver, when given, is handed every cell's pair as the draw goes (see
  // pair_receiver.h); the picture is the same with or without one.
  void Draw(StimulusType type, PairReceiver* receiver = nullptr);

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
  // A flag the draw looks at between columns: once it is not 0, the draw
  // stops with DrawCancelled, so that a caller can end a long draw from
  // another thread. None by default.
  void SetCancel(const std::atomic<int>* flag) { cancel_ = flag; }

  // The clock reading that seeded the last new dot field. After a draw that
  // changed the stimulus type, the nested draw's: its dot field and random
  // sequence are the ones the picture was drawn from.
  uint32_t LastSeed() const { return seed_; }

 private:
  template <bool kReceive>
  void DrawCells(StimulusType type, const StimulusSettings& s, int32_t columns, int32_t rows, PairReceiver* receiver);

  SettingsForm& form_;
  DrawingSurface& surface_;
  RandomSource& random_;
  DotField dots_;
  Tally tally_;
  uint32_t seed_ = 0;
  const std::atomic<int>* cancel_ = nullptr;
};

// What a draw meets before its first pair, in its own order, without drawing
// or taking memory: each field converted by `read` in the draw's read order
// (a bad text fails there, naming its field), room for the grid and for the
// picture resized from start_width x start_height (width first), and the two
// divisions. `read` stands for the engine's ReadField, so that a caller can
// take a field from elsewhere (the renderer's SN ranges). Gives the settings
// as the draw reads them.
StimulusSettings CheckDrawSettings(const std::function<int32_t(Field)>& read, int32_t start_width,
                                   int32_t start_height);

}  // namespace vorlane
