#pragma once
// The frames of one sequence drawn one ahead on a thread of their own, for a
// program that shows each frame as the next is drawn: while the caller shows
// frame f, frame f + 1 is being drawn. Plain C++: the Python module wraps it
// as vorlane.stream().
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <vector>

#include "frames.h"

namespace vorlane::python {

class FrameStream {
 public:
  // Checks the settings (as DrawFrames does) and starts drawing frame 0.
  // count: the frames, or none for 2^32 of them (endless, at any frame
  // rate a screen shows). Throws as DrawFrames does.
  FrameStream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count);
  // Stops the frame being drawn, and waits for its thread.
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  uint32_t seed() const { return seed_; }
  // Whether every frame has been taken.
  bool Done() const { return next_ >= count_; }
  // Waits up to the time for the frame being drawn; true once it is drawn.
  bool Wait(std::chrono::milliseconds timeout);
  // The frame drawn (after Wait said so), and the next one started. Throws
  // what its draw threw. warnings gets frame 0's warnings.
  render::GreyPicture Take(std::vector<render::Warning>* warnings);

 private:
  void Start();
  render::PictureSettings settings_;
  render::CheckedPicture checked_;
  render::PictureSpec spec_;
  uint32_t seed_ = 0;
  uint64_t count_, next_ = 0;
  std::atomic<int> cancel_{0};
  render::FrameDrawer drawer_;
  // The frame being drawn, and what it warns of.
  std::future<render::GreyPicture> pending_;
  std::vector<render::Warning> warnings_;
};

}  // namespace vorlane::python
