#include "pair_lifetimes.h"

#include "seeds.h"

namespace vorlane::render {

LivingPairs::LivingPairs(const ExactLayout& layout, uint32_t seed, uint32_t lifetime)
    : layout_(layout), seed_(seed), lifetime_(lifetime < 1 ? 1 : lifetime) {
  Restart();
}

void LivingPairs::Restart() {
  frame_ = 0;
  ExactPairs(layout_, FrameSeed(seed_, 0), pairs_);
  grid_.reset();
  if (layout_.research.min_distance > 0) {
    grid_.emplace(CentreSpacing(layout_));
    for (size_t i = 0; i < pairs_.size(); ++i) grid_->Add(pairs_[i].thrown_x, pairs_[i].thrown_y, int64_t(i));
  }
}

const std::vector<ExactPair>& LivingPairs::At(uint32_t frame) {
  if (frame < frame_) Restart();
  while (frame_ < frame) {
    ++frame_;
    // The slots replaced at this frame: those with (frame + i mod L) a
    // multiple of L, that is i = (L - frame mod L) mod L, then every L-th.
    const uint32_t first = (lifetime_ - frame_ % lifetime_) % lifetime_;
    for (size_t i = first; i < pairs_.size(); i += lifetime_) {
      const auto slot = uint32_t(i);
      RenewExactPair(layout_, seed_, slot, Generation(slot, frame_, lifetime_), pairs_[i], grid_ ? &*grid_ : nullptr);
    }
  }
  return pairs_;
}

}  // namespace vorlane::render
