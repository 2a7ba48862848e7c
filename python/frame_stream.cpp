#include "frame_stream.h"

#include "entropy_seed.h"

namespace vorlane::python {

namespace {

constexpr uint64_t kEndless = uint64_t{1} << 32;

// The settings once checked, before the drawer is made from them.
const render::PictureSettings& Checked(const render::PictureSettings& settings, uint32_t lifetime,
                                       render::CheckedPicture& checked) {
  checked = render::CheckOnePicture(settings);
  render::CheckLifetime(settings, lifetime);
  return settings;
}

}  // namespace

FrameStream::FrameStream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count)
    : settings_(settings), count_(count.value_or(kEndless)), drawer_(Checked(settings_, lifetime, checked_), lifetime) {
  if (count && (*count < 1 || *count > render::kMaxFrames)) {
    throw render::OptionError("frames", "'" + std::to_string(*count) + "' is not a whole number of frames from 1 to " +
                                            std::to_string(render::kMaxFrames));
  }
  seed_ = settings.seed ? *settings.seed : render::EntropySeed();
  spec_ = render::PictureSpec{settings.stimuli.front(), checked_.levels.front(), seed_};
  drawer_.Drawer().SetCancel(&cancel_);
  Start();
}

FrameStream::~FrameStream() {
  cancel_ = 1;
  if (pending_.valid()) pending_.wait();
}

void FrameStream::Start() {
  if (Done()) return;
  const auto frame = uint32_t(next_);
  pending_ = std::async(std::launch::async, [this, frame] {
    const bool first = frame == 0;
    const render::Stimulus& drawn = drawer_.Draw(spec_, frame, true, first);
    if (first) warnings_ = render::PictureWarnings(settings_, checked_, drawn);
    return drawn.picture;
  });
}

bool FrameStream::Wait(std::chrono::milliseconds timeout) {
  return !pending_.valid() || pending_.wait_for(timeout) == std::future_status::ready;
}

render::GreyPicture FrameStream::Take(std::vector<render::Warning>* warnings) {
  render::GreyPicture picture;
  try {
    picture = pending_.get();  // rethrows the draw's failure
  } catch (...) {
    next_ = count_;  // a stream whose draw failed ends
    throw;
  }
  if (next_ == 0 && warnings) *warnings = std::move(warnings_);
  ++next_;
  Start();
  return picture;
}

}  // namespace vorlane::python
