#pragma once
// The pairs of a sequence whose pairs live a number of frames each (a
// limited-lifetime dynamic pattern), at exact positions (exact_pairs.h):
//
//  - Frame 0 holds the pairs of the picture of FrameSeed(seed, 0), the first
//    frame of the sequence drawn afresh.
//  - Each pair slot keeps its role, signal or noise, and its side of the
//    aperture's edge for the whole sequence: every frame has as many pairs
//    counted and as many signal pairs among them as frame 0 (with the exact
//    coherence rule, exactly the level's share).
//  - Slot i is given a new pair (RenewExactPair, from the stream of (seed,
//    i, generation)) at every frame f > 0 with (f + i mod L) a multiple of
//    L: each pair lives L frames, the first ones L - (i mod L), so that
//    about a 1/L share of the pairs is replaced every frame. A pair that
//    lives does not move.
//  - With a minimum distance, a new pair's centre keeps it from the living
//    pairs' centres, as the first frame's centres keep it from each other.
#include <cstdint>
#include <optional>
#include <vector>

#include "exact_pairs.h"

namespace vorlane::render {

class LivingPairs {
 public:
  // lifetime at least 1; the layout's type and level are the sequence's.
  LivingPairs(const ExactLayout& layout, uint32_t seed, uint32_t lifetime);

  // The pairs of frame f: from the last frame asked for on, or from frame 0
  // again when f comes before it. Going on frame by frame costs the pairs
  // replaced, not the frames' pictures.
  const std::vector<ExactPair>& At(uint32_t frame);

  // The generation of slot i's pair at frame f: how many times the slot has
  // been given a new pair by then.
  static uint32_t Generation(uint32_t slot, uint32_t frame, uint32_t lifetime) {
    return uint32_t((uint64_t{frame} + slot % lifetime) / lifetime);
  }

 private:
  void Restart();
  ExactLayout layout_;
  uint32_t seed_, lifetime_;
  uint32_t frame_ = 0;
  std::vector<ExactPair> pairs_;
  std::optional<CentreGrid> grid_;  // the living centres, with a minimum distance
};

}  // namespace vorlane::render
