#include "ctrl_c.h"

#include <unistd.h>

#include <csignal>
#include <mutex>

namespace vorlane::python {

namespace {

std::mutex g_mutex;
int g_draws = 0;  // draws running; the first takes SIGINT over, the last gives it back
bool g_taken = false;
struct sigaction g_python {};
std::atomic<int> g_cancel{0};
// The flag of draws on other threads than the main one: Python raises
// KeyboardInterrupt in the main thread alone, so theirs is never set and
// they finish.
const std::atomic<int> g_never{0};

extern "C" void OnSigint(int signal_number, siginfo_t* info, void* context) {
  g_cancel.store(1);
  // Python's handler still sees every Ctrl-C.
  if (g_python.sa_flags & SA_SIGINFO) {
    if (g_python.sa_sigaction != nullptr) g_python.sa_sigaction(signal_number, info, context);
  } else if (g_python.sa_handler != SIG_DFL && g_python.sa_handler != SIG_IGN && g_python.sa_handler != nullptr) {
    g_python.sa_handler(signal_number);
  }
}

}  // namespace

CancelOnCtrlC::CancelOnCtrlC() : main_thread_(::gettid() == ::getpid()) {
  std::lock_guard lock(g_mutex);
  // The main thread draws one picture at a time: a Ctrl-C of its last draw
  // is spent, whatever other threads still draw.
  if (main_thread_) g_cancel = 0;
  if (g_draws++ > 0) return;
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0) return;
  const bool own_handler =
      (current.sa_flags & SA_SIGINFO) || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
  if (!own_handler) return;
  struct sigaction chained {};
  chained.sa_sigaction = OnSigint;
  chained.sa_flags = SA_SIGINFO | (current.sa_flags & SA_RESTART);
  chained.sa_mask = current.sa_mask;
  g_python = current;
  g_taken = ::sigaction(SIGINT, &chained, nullptr) == 0;
}

CancelOnCtrlC::~CancelOnCtrlC() {
  std::lock_guard lock(g_mutex);
  if (--g_draws > 0 || !g_taken) return;
  ::sigaction(SIGINT, &g_python, nullptr);
  g_taken = false;
}

const std::atomic<int>* CancelOnCtrlC::flag() const { return main_thread_ ? &g_cancel : &g_never; }

}  // namespace vorlane::python
