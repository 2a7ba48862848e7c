#pragma once
// A run of vorlane-render ended by SIGINT, SIGTERM or SIGHUP ends as a run:
// the pictures in place stay, with their manifest lines, the pictures in
// flight and their temporary files go, and the program says so and exits
// with 128 + the signal's number, as a shell expects of a program the signal
// ended. A second signal ends the program at once (its temporary files
// still removed).
#include <atomic>

namespace vorlane::render {

class RunInterruption {
 public:
  // Catches the three signals where the program would otherwise end by them
  // (not where they are ignored), for as long as it lives.
  RunInterruption();
  ~RunInterruption();
  RunInterruption(const RunInterruption&) = delete;
  RunInterruption& operator=(const RunInterruption&) = delete;

  // 0, or the first signal caught.
  static const std::atomic<int>& Signal();
};

}  // namespace vorlane::render
