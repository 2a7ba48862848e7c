/*
 * Reads the system clock as UTC milliseconds elapsed since the day's start, the random seed.
 */
#include "random_source.h"

#include <chrono>

namespace vorlane {

uint32_t SystemClock::MillisecondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto since_midnight = now - floor<days>(now);
  return static_cast<uint32_t>(since_midnight.count());
}

}  // namespace vorlane
