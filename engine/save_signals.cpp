#include "save_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace vorlane {

namespace {

// Fixed places that a signal handler may read without allocating or locking:
// a place is free (0), being filled or emptied (1), or holds a file (2).
struct TemporaryFile {
  std::atomic<int> state{0};
  int folder_fd = -1;
  char name[64] = {};
};
// Enough for every temporary file the parallel set writer can hold at once
// (its window of pictures, each with its files).
constexpr int kPlaces = kTemporaryFilePlaces;
TemporaryFile g_files[kPlaces];

extern "C" void RemoveTemporaryFilesAndEnd(int signal_number) {
  for (TemporaryFile& f : g_files) {
    if (f.state.load(std::memory_order_acquire) == 2) ::unlinkat(f.folder_fd, f.name, 0);
  }
  // The handler was reset to the default on entry and the signal is not
  // held back: raising it again ends the process as it would have ended.
  ::raise(signal_number);
}

void CatchWhereDefault(int signal_number) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndEnd;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void SetUpSignalsForSaving() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    for (int s : {SIGTERM, SIGHUP, SIGINT}) CatchWhereDefault(s);
  });
}

int RememberTemporaryFile(int folder_fd, const std::string& name) {
  if (name.size() >= sizeof(TemporaryFile::name)) return -1;
  for (int i = 0; i < kPlaces; ++i) {
    int free_place = 0;
    if (!g_files[i].state.compare_exchange_strong(free_place, 1, std::memory_order_acq_rel)) continue;
    g_files[i].folder_fd = folder_fd;
    std::memcpy(g_files[i].name, name.c_str(), name.size() + 1);
    g_files[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int ticket) {
  if (ticket < 0 || ticket >= kPlaces) return;
  g_files[ticket].state.store(1, std::memory_order_release);
  g_files[ticket].folder_fd = -1;
  g_files[ticket].state.store(0, std::memory_order_release);
}

RemovalSignalsHeld::RemovalSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

RemovalSignalsHeld::~RemovalSignalsHeld() {
  const int error = errno;  // the caller may still read the failure it met
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  errno = error;
}

}  // namespace vorlane
