#pragma once
// Dynamic Glass patterns: a sequence of frames at one SN level and type, each
// a fresh pattern drawn from the frame's own seed, derived from the
// sequence's seed (seeds.h).
#include <cstdint>
#include <vector>

#include "grey_picture.h"
#include "one_picture.h"
#include "options.h"
#include "seeds.h"
#include "stimulus.h"

namespace vorlane::render {

// The seed of frame f of a sequence drawn from seed.
constexpr uint32_t FrameSeed(uint32_t seed, uint32_t frame) { return DerivedSeed(seed, frame, SeedUse::Frame); }

struct FrameSequence {
  std::vector<GreyPicture> frames;
  uint32_t seed = 0;  // the sequence's seed: given, or drawn from the entropy source
  std::vector<Warning> warnings;
};

// The most frames of one sequence.
inline constexpr uint32_t kMaxFrames = 100'000;

// Checks the settings (as DrawOnePicture does) and draws count frames (1 to
// kMaxFrames; OptionError otherwise, named "frames"): frame f is the picture
// of the settings with seed FrameSeed(seed, f).
// A cancel flag as DrawOnePicture takes it is looked at between frames too.
FrameSequence DrawFrames(const PictureSettings& settings, uint32_t count, const std::atomic<int>* cancel = nullptr);

}  // namespace vorlane::render
