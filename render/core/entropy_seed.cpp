#include "entropy_seed.h"

#include <random>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/random.h>
#endif

namespace vorlane::render {

uint32_t EntropySeed() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The kernel's random numbers without opening a file: drawing a picture in
  // an experiment's process touches no file system.
  uint32_t seed = 0;
  if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) return seed;
#endif
  std::random_device device;
  return static_cast<uint32_t>(device());
}

}  // namespace vorlane::render
