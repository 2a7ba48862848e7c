/*
 * Keeps one frame drawn ahead of the taker on a thread of its own. The constructor checks the
 * settings, fixes the seed and spec, and starts Draw. Draw waits for the slot drawn_ to be empty,
 * draws frame next_ outside the lock, then fills the slot. Take empties the slot and advances
 * next_, which wakes Draw for the next frame.
 */
#include "frame_stream.h"

#include "entropy_seed.h"

namespace vorlane::python {

namespace {

// next_ stays below count_, so the uint32_t frame number in Draw always fits.
constexpr uint64_t kEndless = uint64_t{1} << 32;

// The settings once checked, before the drawer is made from them.
const render::PictureSettings& Checked(const render::PictureSettings& settings, uint32_t lifetime,
                                       render::CheckedPicture& checked) {
  checked = render::CheckOnePicture(settings);
  render::CheckLifetime(settings, lifetime);
  return settings;
}

}  // namespace

// drawer_ is declared after settings_ and checked_, so Checked fills checked_ before the drawer is
// built.
FrameStream::FrameStream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count)
    : settings_(settings), count_(count.value_or(kEndless)), drawer_(Checked(settings_, lifetime, checked_), lifetime) {
  seed_ = settings.seed ? *settings.seed : render::EntropySeed();
  spec_ = render::PictureSpec{settings.stimuli.front(), checked_.levels.front(), seed_};
  drawer_.Drawer().SetCancel(&cancel_);
  // Started last, once everything Draw reads is set.
  thread_ = std::thread([this] { Draw(); });
}

FrameStream::~FrameStream() {
  Close();
  thread_.join();
}

void FrameStream::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Stops the drawer's current frame, which it checks while drawing.
  cancel_ = 1;
  changed_.notify_all();
}

void FrameStream::Draw() {
  std::unique_lock lock(mutex_);
  while (true) {
    // A filled slot means the taker has not yet taken the last frame.
    changed_.wait(lock, [&] { return EndedLocked() || !drawn_; });
    if (EndedLocked()) return;
    const auto frame = uint32_t(next_);
    lock.unlock();
    Drawn drawn;
    try {
      const bool first = frame == 0;
      const render::Stimulus& stimulus = drawer_.Draw(spec_, frame, true, first);
      if (first) drawn.warnings = render::PictureWarnings(settings_, checked_, stimulus);
      drawn.picture = stimulus.picture;
    } catch (...) {
      drawn.failure = std::current_exception();
    }
    lock.lock();
    drawn_ = std::move(drawn);
    changed_.notify_all();
  }
}

bool FrameStream::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return EndedLocked() || drawn_.has_value(); });
}

std::optional<render::GreyPicture> FrameStream::Take(std::vector<render::Warning>* warnings, bool* ended) {
  std::unique_lock lock(mutex_);
  *ended = EndedLocked();
  if (*ended || !drawn_) return std::nullopt;
  Drawn drawn = std::move(*drawn_);
  drawn_.reset();
  if (drawn.failure) {
    // Makes EndedLocked true, so Draw returns and later takers see the end.
    next_ = count_;  // a stream whose draw failed ends
    changed_.notify_all();
    std::rethrow_exception(drawn.failure);
  }
  // Only frame 0's draw computes warnings.
  if (next_ == 0 && warnings) *warnings = std::move(drawn.warnings);
  ++next_;
  changed_.notify_all();
  return std::move(drawn.picture);
}

}  // namespace vorlane::python
