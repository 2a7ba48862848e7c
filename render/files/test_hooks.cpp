/*
 * Reads the test variables from the environment and raises SIGKILL once VORLANE_KILL_AT's instant
 * and picture are reached. The target is parsed on the first use and kept. KillPoint records the
 * last picture it was given, so that the save's placement hook, which gets no picture, can use it.
 */
#include "test_hooks.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "safe_file.h"

namespace vorlane::render {

namespace {

struct Target {
  std::string instant;  // empty: no kill point
  size_t picture = 0;
};

const Target& Named() {
  static const Target target = [] {
    Target t;
    const char* value = std::getenv("VORLANE_KILL_AT");
    if (value == nullptr) return t;
    const std::string text = value;
    const size_t at = text.find('@');
    t.instant = text.substr(0, at);
    // "between-files@3" gives instant between-files and picture 3; with no @, the whole text is
    // the instant and picture stays 0.
    if (at != std::string::npos) t.picture = std::strtoull(text.c_str() + at + 1, nullptr, 10);
    return t;
  }();
  return target;
}

std::atomic<size_t> g_landing{0};

void OnPlaced(size_t count) {
  // Fires only when the hook reports a count of 1, using the picture last given to KillPoint.
  if (count == 1) KillPoint("between-files", g_landing.load());
}

}  // namespace

void ArmTestHooks() {
  if (std::getenv("VORLANE_TEST_NAMED_TEMPORARIES") != nullptr) SafeFileCallsForTesting().unnamed_temporary = false;
  if (Named().instant == "between-files") SafeFileCallsForTesting().placed = OnPlaced;
}

void KillPoint(const char* instant, size_t picture) {
  g_landing = picture;
  const Target& target = Named();
  if (!target.instant.empty() && target.instant == instant && target.picture == picture) ::raise(SIGKILL);
}

}  // namespace vorlane::render
