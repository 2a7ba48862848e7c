#pragma once
// The seeds of the pictures of a set and of the frames of a dynamic pattern,
// derived from one seed by a mixing function. The engine's random source is
// linear in its seed: seed S + k throws every cell's dot at its seed-S place
// plus k times a fixed step, so pictures of consecutive seeds share their
// structure, and a sequence of them moves. Mixed seeds share nothing, with
// each other or with the pictures of nearby seeds.
#include <cstdint>

namespace vorlane::render {

// What a derived seed is for: the same index gives unrelated seeds for
// repeats and for frames.
enum class SeedUse : uint32_t { Repeat = 1, Frame = 2 };

// The index-th seed derived from seed, for the use: SplitMix64's finalizer
// (Steele, Lea and Flood) of the seed, the index and the use, written out so
// that every platform derives the same seeds.
constexpr uint32_t DerivedSeed(uint32_t seed, uint32_t index, SeedUse use) {
  uint64_t z = (uint64_t{seed} << 32 | index) ^ (uint64_t{static_cast<uint32_t>(use)} * 0xD1B54A32D192ED03ull);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

// The seed of frame f of a sequence drawn from seed.
constexpr uint32_t FrameSeed(uint32_t seed, uint32_t frame) { return DerivedSeed(seed, frame, SeedUse::Frame); }

}  // namespace vorlane::render
