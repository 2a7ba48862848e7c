#pragma once
// Random streams of the research options, each derived from the picture's
// seed and its own stream number, apart from the engine's random source: a
// stream's draws change nothing the engine draws, and one option's draws do
// not move another's. SplitMix64 (Steele, Lea and Flood), written out so that
// every platform and library draws the same numbers.
#include <cmath>
#include <cstdint>

#include "portable_math.h"

namespace vorlane::render {

enum class StreamId : uint32_t { Polarity = 1, Jitter = 2, Coherence = 3, Positions = 4, Spacing = 5 };

class Stream {
 public:
  Stream(uint32_t seed, StreamId id) : state_((uint64_t{static_cast<uint32_t>(id)} << 32) | seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0 .. n - 1 (n >= 1), from the top 32 bits.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  // Uniform in (0, 1]: 53 bits.
  double OpenUnit() { return (static_cast<double>(Next() >> 11) + 1.0) * 0x1.0p-53; }
  // Standard normal, by Box and Muller; one value per two draws. The
  // logarithm and cosine are portable_math.h's, so that every platform draws
  // the same values.
  double Gaussian() {
    const double u1 = OpenUnit(), u2 = OpenUnit();
    double c, s;
    PortableCosSinDegrees(360.0 * u2, c, s);
    return std::sqrt(-2.0 * PortableLog(u1)) * c;
  }

 private:
  uint64_t state_;
};

}  // namespace vorlane::render
