#pragma once
// Ctrl-C during a long draw. A draw runs without the GIL, so Python's own
// handler only notes the signal, and KeyboardInterrupt would come when the
// draw is done. While a draw runs, SIGINT first sets a flag the draw looks
// at (between columns, between dots), then goes on to Python's handler: the
// draw stops within moments, and the call raises KeyboardInterrupt. As
// Python does, only the main thread's call is interrupted: draws on other
// threads finish.
#include <atomic>

namespace vorlane::python {

class CancelOnCtrlC {
 public:
  // Takes SIGINT over for as long as any draw runs, where it has a handler
  // of its own (Python's); where it is ignored or at its default, nothing
  // changes.
  CancelOnCtrlC();
  ~CancelOnCtrlC();
  CancelOnCtrlC(const CancelOnCtrlC&) = delete;
  CancelOnCtrlC& operator=(const CancelOnCtrlC&) = delete;

  // The flag a draw looks at: Ctrl-C's on the main thread (the process's
  // first, which is Python's), one that is never set on any other.
  const std::atomic<int>* flag() const;

 private:
  bool main_thread_;
};

}  // namespace vorlane::python
