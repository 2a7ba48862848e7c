#pragma once
// The program's one random source: a 32-bit linear congruential generator
// seeded from the clock's UTC milliseconds since midnight, so that the same
// clock reading always gives the same dot field.
#include <cstdint>

namespace vorlane {

class Clock {
 public:
  virtual ~Clock() = default;
  // UTC time of day in milliseconds since midnight.
  virtual uint32_t MillisecondsSinceMidnight() = 0;
};

class SystemClock : public Clock {
 public:
  uint32_t MillisecondsSinceMidnight() override;
};

class RandomSource {
 public:
  explicit RandomSource(Clock& clock) : clock_(&clock) {}

  void Randomize() { seed_ = clock_->MillisecondsSinceMidnight(); }
  // Uniform in 0 .. n - 1 for n >= 1: the seed steps first, then
  // (seed * n) >> 32 with both taken as unsigned 32-bit numbers.
  int32_t Random(int32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    return static_cast<int32_t>(static_cast<uint32_t>((uint64_t{seed_} * static_cast<uint32_t>(n)) >> 32));
  }

  uint32_t Seed() const { return seed_; }
  void SetSeed(uint32_t seed) { seed_ = seed; }

 private:
  Clock* clock_;
  uint32_t seed_ = 0;
};

// A clock that always reads the same time: makes a picture reproducible.
class FixedClock : public Clock {
 public:
  explicit FixedClock(uint32_t ms = 0) : ms_(ms) {}
  uint32_t MillisecondsSinceMidnight() override { return ms_; }
  void Set(uint32_t ms) { ms_ = ms; }

 private:
  uint32_t ms_;
};

}  // namespace vorlane
