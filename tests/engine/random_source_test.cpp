/*
 * Checks RandomSource: after Randomize the seed equals the clock reading, each call steps seed ×
 * 134775813 + 1 modulo 2^32, and the result is the high 32 bits of seed × n.
 */
#include "random_source.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorlane {
namespace {

TEST(RandomSource, IsThe32BitLinearCongruentialGenerator) {
  FixedClock clock(1000);
  RandomSource r(clock);
  r.Randomize();
  EXPECT_EQ(r.Seed(), 1000u);
  uint32_t seed = 1000;
  for (int32_t n : {100, 180, 10, 1, 0, 7, INT32_MAX, -10}) {
    seed = seed * 134775813u + 1u;
    EXPECT_EQ(r.Random(n), int32_t(uint32_t((uint64_t(seed) * uint32_t(n)) >> 32))) << n;
  }
  r.SetSeed(0);
  // SetSeed(0) steps to seed 1, and (1 × 100) >> 32 gives 0.
  EXPECT_EQ(r.Random(100), 0);  // seed 1
  EXPECT_EQ(r.Seed(), 1u);
}

TEST(RandomSource, SystemClockReadsMillisecondsSinceMidnight) {
  SystemClock clock;
  EXPECT_LT(clock.MillisecondsSinceMidnight(), 24u * 60 * 60 * 1000);
}

}  // namespace
}  // namespace vorlane
