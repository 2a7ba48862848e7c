#include "interruption.h"

#include <csignal>

#include "safe_file.h"

namespace vorlane::render {

namespace {

std::atomic<int> g_signal{0};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_caught[3] = {false, false, false};

int IndexOf(int signal_number) {
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] == signal_number) return i;
  }
  return 0;
}

extern "C" void OnInterrupt(int signal_number) {
  int none = 0;
  if (g_signal.compare_exchange_strong(none, signal_number)) return;  // the run ends itself
  // A second signal: the program ends as it would without a run. The signal
  // is held back until this handler returns, and then meets the previous
  // handler (which removes the temporary files and ends the program).
  ::sigaction(signal_number, &g_previous[IndexOf(signal_number)], nullptr);
  ::raise(signal_number);
}

}  // namespace

const std::atomic<int>& RunInterruption::Signal() { return g_signal; }

RunInterruption::RunInterruption() {
  g_signal = 0;
  // A write held by a pipe that nobody reads gives way to the signal.
  SetWriteGivesUp([] { return g_signal.load() != 0; });
  for (int i = 0; i < 3; ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    g_previous[i] = current;
    g_caught[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

RunInterruption::~RunInterruption() {
  SetWriteGivesUp(nullptr);
  for (int i = 0; i < 3; ++i) {
    if (g_caught[i]) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_caught[i] = false;
  }
}

}  // namespace vorlane::render
