/*
 * Draws a seed from the system's random device, once per call.
 */
#include "entropy_seed.h"

#include <random>

namespace vorlane::render {

uint32_t EntropySeed() {
  std::random_device device;
  return static_cast<uint32_t>(device());
}

}  // namespace vorlane::render
