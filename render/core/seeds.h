#pragma once
// The seeds of the pictures of a set and of the frames of a dynamic pattern,
// derived from one seed by a mixing function. The engine's random source is
// linear in its seed: seed S + k throws every cell's dot at its seed-S place
// plus k times a fixed step, so pictures of consecutive seeds share their
// structure, and a sequence of them moves. Mixed seeds share nothing, with
// each other or with the pictures of nearby seeds.
//
// A mixed 32-bit seed repeats by chance (about once in 93,000 draws); a
// repeat in one set or sequence would be one picture twice. So the index-th
// seed of a set or sequence is its mixed seed unless an earlier index of the
// same set or sequence has that seed already; then it is mixed again, with
// an attempt number, until it is new. Sets of any size thus keep the seeds
// they had where no repeat occurred.
#include <cstdint>

namespace vorlane::render {

// What a derived seed is for: the same index gives unrelated seeds for
// repeats and for frames.
enum class SeedUse : uint32_t { Repeat = 1, Frame = 2 };

// SplitMix64's finalizer (Steele, Lea and Flood) of the seed, the index, the
// use and the attempt, written out so that every platform mixes the same
// seeds.
constexpr uint32_t MixedSeed(uint32_t seed, uint32_t index, SeedUse use, uint32_t attempt = 0) {
  const uint64_t tag = uint64_t{static_cast<uint32_t>(use)} + (uint64_t{attempt} << 8);
  uint64_t z = (uint64_t{seed} << 32 | index) ^ (tag * 0xD1B54A32D192ED03ull);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

// The index-th seed derived from seed for the use: different from every
// earlier index's. Going through indices in order costs one hash look-up
// each (the thread keeps the last seed's list); an index far ahead of those
// asked for before costs the indices before it.
uint32_t DerivedSeed(uint32_t seed, uint32_t index, SeedUse use);

// The seed of frame f of a sequence drawn from seed.
inline uint32_t FrameSeed(uint32_t seed, uint32_t frame) { return DerivedSeed(seed, frame, SeedUse::Frame); }

}  // namespace vorlane::render
