#pragma once
// Ctrl-C during a long draw. A draw runs without the GIL, so Python's own
// handler only notes the signal, and KeyboardInterrupt would come when the
// draw is done. While a draw runs, SIGINT first sets a flag the draw looks
// at (between columns, between dots), then goes on to Python's handler: the
// draw stops within moments, and the call raises KeyboardInterrupt.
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

  // The flag a draw looks at.
  const std::atomic<int>* flag() const;
};

}  // namespace vorlane::python
