#pragma once
// The process's signals, set up so that a save never ends the program
// unannounced and a program ended by a signal leaves no temporary file.
#include <signal.h>

#include <string>

namespace vorlane {

// Once per process: SIGPIPE and SIGXFSZ are ignored, so that a reader that
// quits early or a file-size limit fails the write with its message instead
// of ending the program; SIGTERM, SIGHUP and SIGINT, where they would end the
// program (not where they are ignored or already handled), first remove the
// named temporary files of the saves in progress, then end it as before.
// Each program calls it at start; SafeFileWriter calls it too.
void SetUpSignalsForSaving();

// The named temporary files a caught signal removes: the file `name` in the
// folder open as `folder_fd`, which must stay open until Forget. Safe to call
// from several threads. Returns a ticket for Forget, or -1 when every place
// is taken (the file is then not removed by a signal).
int RememberTemporaryFile(int folder_fd, const std::string& name);
inline constexpr int kTemporaryFilePlaces = 4096;
void ForgetTemporaryFile(int ticket);

// Holds back, on this thread and for as long as it lives, the signals that
// remove temporary files: a file is created and remembered as one step, so
// that no signal can fall between the two.
class RemovalSignalsHeld {
 public:
  RemovalSignalsHeld();
  ~RemovalSignalsHeld();
  RemovalSignalsHeld(const RemovalSignalsHeld&) = delete;
  RemovalSignalsHeld& operator=(const RemovalSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vorlane
