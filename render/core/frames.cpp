/*
 * Draws the frames of a dynamic sequence. FrameDrawer either draws each frame as a fresh picture
 * from its own seed or, with a lifetime of 2 or more, keeps one LivingPairs for the sequence and
 * draws its pairs at each frame. DrawFrames checks the settings and the lifetime, fixes the
 * sequence's seed and runs a FrameDrawer over the calling thread's kept drawer frame by frame. It
 * collects frame 0's warnings and hands each frame to a callback as it is drawn. The second
 * DrawFrames keeps the frames' grey pictures.
 */
#include "frames.h"

#include "entropy_seed.h"
#include "kept_drawer.h"
#include "option_values.h"
#include "picture_check.h"

namespace vorlane::render {

void CheckLifetime(const PictureSettings& settings, uint32_t lifetime) {
  // Lifetimes of 0 and 1 renew every pair each frame, so no pair needs a place of its own and they
  // pass everywhere.
  if (lifetime < 2) return;
  if (PositionsOf(settings.research, settings.pair_style) != Positions::Exact) {
    throw OptionError("lifetime",
                      "needs pairs at exact positions ({--positions} exact, or disc or gaussian dots): on the "
                      "engine's pixels a pair has no place of its own to keep",
                      false);
  }
}

FrameDrawer::FrameDrawer(const PictureSettings& settings, uint32_t lifetime)
    : own_(std::make_unique<StimulusDrawer>(settings)), drawer_(*own_), lifetime_(lifetime) {}

FrameDrawer::FrameDrawer(StimulusDrawer& drawer, uint32_t lifetime) : drawer_(drawer), lifetime_(lifetime) {}

const Stimulus& FrameDrawer::Draw(const PictureSpec& sequence, uint32_t frame, bool always_grey, bool read_pairs) {
  // Without a lifetime no state is kept: frame 7 of seed s is just the picture of FrameSeed(s, 7),
  // so frames can be asked for in any order at the same cost.
  if (lifetime_ < 2) {
    PictureSpec fresh = sequence;
    fresh.seed = FrameSeed(sequence.seed, frame);
    return drawer_.Draw(fresh, always_grey, read_pairs);
  }
  // The living pairs belong to one type, SN level and seed; a change in any of them starts the
  // pairs afresh from frame 0.
  const bool same = living_ && living_sequence_.stimulus == sequence.stimulus &&
                    living_sequence_.sn.value == sequence.sn.value && living_sequence_.seed == sequence.seed;
  if (!same) {
    living_.reset();
    living_.emplace(drawer_.LayoutOf(sequence), sequence.seed, lifetime_);
    living_sequence_ = sequence;
  }
  return drawer_.DrawExactPairs(living_->At(frame));
}

SequenceInfo DrawFrames(const PictureSettings& settings, uint32_t count, uint32_t lifetime,
                        const std::atomic<int>* cancel,
                        const std::function<void(uint32_t frame, const Stimulus& stimulus)>& take) {
  WholeOrRefuse("frames", int64_t{count}, 1, kMaxFrames, "of frames");
  const CheckedPicture checked = CheckOnePicture(settings);
  CheckLifetime(settings, lifetime);
  SequenceInfo info;
  info.seed = settings.seed ? *settings.seed : EntropySeed();
  const PictureSpec sequence{settings.stimuli.front(), checked.levels.front(), info.seed};
  try {
    // The canvas's pixel count is formed in 64 bits, because a canvas of 50000 by 50000 would
    // overflow 32.
    StimulusDrawer& kept = ThreadDrawer(settings, int64_t{checked.values.CanvasWidth} * checked.values.CanvasHeight);
    FrameDrawer drawer(kept, lifetime);
    kept.SetCancel(cancel);
    const StimulusType type = sequence.stimulus;
    for (uint32_t f = 0; f < count; ++f) {
      if (cancel != nullptr && cancel->load() != 0) throw DrawCancelled{};
      // The pairs of frame 0 for the partners' warning, once per drawer and
      // type; of the others only when the frames' pairs are the picture.
      const bool look = f == 0 && !PartnersLookedAt(type);
      const Stimulus& frame = drawer.Draw(sequence, f, true, look);
      if (look) MarkPartnersLookedAt(type, PartnersWarning(frame, checked.values));
      if (f == 0) {
        info.warnings = SettingsWarnings(settings, checked);
        if (auto partners = PartnersWarningOf(type)) info.warnings.push_back(*partners);
        if (auto nothing = NothingDrawnWarning(frame, settings, checked.values)) info.warnings.push_back(*nothing);
      }
      take(f, frame);
    }
    kept.SetCancel(nullptr);
  } catch (...) {
    // Nothing of a sequence that failed reaches a later one.
    ForgetThreadDrawer();
    throw;
  }
  return info;
}

FrameSequence DrawFrames(const PictureSettings& settings, uint32_t count, const std::atomic<int>* cancel,
                         uint32_t lifetime) {
  FrameSequence sequence;
  // Reserves only for a count within range, so a count that DrawFrames then refuses allocates
  // nothing beforehand.
  sequence.frames.reserve(count <= kMaxFrames ? count : 0);
  const SequenceInfo info = DrawFrames(settings, count, lifetime, cancel, [&](uint32_t, const Stimulus& frame) {
    sequence.frames.push_back(frame.picture);
  });
  sequence.seed = info.seed;
  sequence.warnings = info.warnings;
  return sequence;
}

}  // namespace vorlane::render
