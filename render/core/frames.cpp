#include "frames.h"

#include "entropy_seed.h"
#include "picture_check.h"

namespace vorlane::render {

FrameSequence DrawFrames(const PictureSettings& settings, uint32_t count, const std::atomic<int>* cancel) {
  if (count < 1 || count > kMaxFrames) {
    throw OptionError("frames", "'" + std::to_string(count) + "' is not a whole number of frames from 1 to " +
                                    std::to_string(kMaxFrames));
  }
  FrameSequence sequence;
  sequence.seed = settings.seed ? *settings.seed : EntropySeed();
  PictureSettings frame_settings = settings;
  sequence.frames.reserve(count);
  for (uint32_t f = 0; f < count; ++f) {
    frame_settings.seed = FrameSeed(sequence.seed, f);
    if (cancel != nullptr && cancel->load() != 0) throw DrawCancelled{};
    OnePicture frame = DrawOnePicture(frame_settings, false, cancel);
    if (f == 0) sequence.warnings = std::move(frame.warnings);
    sequence.frames.push_back(std::move(frame.stimulus.picture));
  }
  return sequence;
}

}  // namespace vorlane::render
