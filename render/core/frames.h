#pragma once
// Dynamic Glass patterns: a sequence of frames at one SN level and type, each
// a fresh pattern drawn from the frame's own seed, derived from the
// sequence's seed (seeds.h); or, with a lifetime of L frames, pairs that
// live L frames each before new pairs take their places (pair_lifetimes.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "grey_picture.h"
#include "one_picture.h"
#include "options.h"
#include "pair_lifetimes.h"
#include "seeds.h"
#include "stimulus.h"
#include "warning.h"

namespace vorlane::render {

// The most frames of one sequence.
inline constexpr uint32_t kMaxFrames = 100'000;
// The longest lifetime of a pair, in frames.
inline constexpr uint32_t kMaxLifetime = kMaxFrames;
// The highest frame rate, frames per second.
inline constexpr double kMaxFrameRate = 1000;

// Refuses (OptionError named "lifetime") a lifetime of 2 or more where it
// cannot hold: pairs on the engine's pixels, whose grid gives a pair no
// place of its own to keep. A lifetime of 0 or 1 (a fresh pattern every
// frame) holds everywhere.
void CheckLifetime(const PictureSettings& settings, uint32_t lifetime);

// Draws the frames of sequences of one set of settings, keeping its drawer
// (and the living pairs of the last sequence) from frame to frame. One per
// thread.
class FrameDrawer {
 public:
  // The settings checked (CheckPicture, CheckLifetime).
  FrameDrawer(const PictureSettings& settings, uint32_t lifetime);
  // Drawing on a drawer of those settings that outlives it (the thread's,
  // kept_drawer.h).
  FrameDrawer(StimulusDrawer& drawer, uint32_t lifetime);

  // Frame f of the sequence of that type, level and seed. Without a
  // lifetime (or with 1) it is the picture of seed FrameSeed(seed, f);
  // otherwise frame 0 is that picture and each later frame renews the pairs
  // whose lives end (pair_lifetimes.h). Frames of one sequence asked for in
  // order cost one picture each; asked for out of order, those with a
  // lifetime are gone through again from frame 0. Otherwise as
  // StimulusDrawer::Draw.
  const Stimulus& Draw(const PictureSpec& sequence, uint32_t frame, bool always_grey, bool read_pairs);

  StimulusDrawer& Drawer() { return drawer_; }

 private:
  std::unique_ptr<StimulusDrawer> own_;
  StimulusDrawer& drawer_;
  uint32_t lifetime_;
  std::optional<LivingPairs> living_;
  PictureSpec living_sequence_;  // the sequence of living_
};

// What a sequence drawn by DrawFrames gives besides its frames.
struct SequenceInfo {
  uint32_t seed = 0;  // the sequence's seed: given, or drawn from the entropy source
  std::vector<Warning> warnings;
};

// Checks the settings (as DrawOnePicture does, and CheckLifetime) and draws
// count frames (1 to kMaxFrames; OptionError otherwise, named "frames"),
// handing each to take as it is drawn, in order: frame f is FrameDrawer's
// frame f of the settings' picture. A cancel flag as DrawOnePicture takes it
// is looked at within and between frames. The warnings are frame 0's. Draws
// on the calling thread's drawer (kept_drawer.h), kept for the next call.
SequenceInfo DrawFrames(const PictureSettings& settings, uint32_t count, uint32_t lifetime,
                        const std::atomic<int>* cancel,
                        const std::function<void(uint32_t frame, const Stimulus& stimulus)>& take);

struct FrameSequence {
  std::vector<GreyPicture> frames;
  uint32_t seed = 0;
  std::vector<Warning> warnings;
};

// The same, the frames kept.
FrameSequence DrawFrames(const PictureSettings& settings, uint32_t count, const std::atomic<int>* cancel = nullptr,
                         uint32_t lifetime = 0);

}  // namespace vorlane::render
