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

enum class StreamId : uint32_t { Polarity = 1, Jitter = 2, Coherence = 3, Positions = 4, Spacing = 5, Renewal = 6 };

class Stream {
 public:
  Stream(uint32_t seed, StreamId id) : state_((uint64_t{static_cast<uint32_t>(id)} << 32) | seed) {}
  // A stream of its own for each pair of keys under one seed and id (the
  // pair of slot a in its generation b): the keys mixed into the state, so
  // that neighbouring keys start far apart.
  Stream(uint32_t seed, StreamId id, uint32_t a, uint32_t b)
      : state_(Mix(((uint64_t{static_cast<uint32_t>(id)} << 32) | seed) ^ Mix((uint64_t{a} << 32) | b))) {}

  uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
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
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

}  // namespace vorlane::render
