#include "ctrl_c.h"

#include <csignal>
#include <mutex>

namespace vorlane::python {

namespace {

std::mutex g_mutex;
int g_draws = 0;  // draws running; the first takes SIGINT over, the last gives it back
bool g_taken = false;
struct sigaction g_python {};
std::atomic<int> g_cancel{0};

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

CancelOnCtrlC::CancelOnCtrlC() {
  std::lock_guard lock(g_mutex);
  if (g_draws++ > 0) return;
  g_cancel = 0;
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

const std::atomic<int>* CancelOnCtrlC::flag() const { return &g_cancel; }

}  // namespace vorlane::python
