#pragma once
// The frames of one sequence drawn one ahead on a thread of their own, for a
// program that shows each frame as the next is drawn: while the caller shows
// frame f, frame f + 1 is being drawn. Plain C++: the Python module wraps it
// as vorlane.stream().
//
// Every call may come from any thread at any time: a stream closed while
// another thread waits for its frame wakes that thread with the end, and
// several threads taking frames each get whole frames, every frame once, in
// order of taking.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "frames.h"

namespace vorlane::python {

class FrameStream {
 public:
  // Checks the settings (as DrawFrames does) and starts drawing frame 0.
  // count: the frames, already checked by the core (api::FrameCount), or
  // none for 2^32 of them (endless, at any frame rate a screen shows).
  // Throws as DrawFrames does.
  FrameStream(const render::PictureSettings& settings, uint32_t lifetime, std::optional<uint64_t> count);
  // Closes the stream, and waits for its drawing thread.
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  uint32_t seed() const { return seed_; }
  // Ends the stream: the frame being drawn is stopped, and every taker,
  // waiting or to come, finds the end. Does not wait for the drawing thread.
  void Close();
  // Waits up to the time for a frame to take, or for the end; true then.
  bool Wait(std::chrono::milliseconds timeout);
  // The frame drawn, and the next one started; nothing when none is ready
  // (another thread took it: wait again), or when the stream has ended
  // (*ended then true: closed, every frame taken, or a draw failed). Throws
  // what its draw threw (the stream then ends). warnings gets frame 0's
  // warnings.
  std::optional<render::GreyPicture> Take(std::vector<render::Warning>* warnings, bool* ended);

 private:
  // The drawing thread: draws the next frame whenever none waits.
  void Draw();
  bool EndedLocked() const { return closed_ || next_ >= count_; }

  render::PictureSettings settings_;
  render::CheckedPicture checked_;
  render::PictureSpec spec_;
  uint32_t seed_ = 0;
  uint64_t count_;
  std::atomic<int> cancel_{0};
  render::FrameDrawer drawer_;

  // Guards what follows; the drawer is the drawing thread's alone.
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t next_ = 0;  // the frame to take next
  bool closed_ = false;
  // Frame next_ once drawn: its picture, or what its draw threw.
  struct Drawn {
    render::GreyPicture picture;
    std::vector<render::Warning> warnings;
    std::exception_ptr failure;
  };
  std::optional<Drawn> drawn_;
  std::thread thread_;
};

}  // namespace vorlane::python
