#include "real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "failure.h"

namespace vorlane {
namespace {

TEST(RoundToInt64, HalfToEvenAndLow32BitsForPixels) {
  EXPECT_EQ(RoundToInt64(2.5L), 2);
  EXPECT_EQ(RoundToInt64(3.5L), 4);
  EXPECT_EQ(RoundToInt64(-2.5L), -2);
  EXPECT_EQ(RoundToInt64(317.5L), 318);
  EXPECT_EQ(RoundToInt64(312.5L), 312);
  EXPECT_EQ(RoundToInt64(0.49999999999999999L), 0);
  EXPECT_EQ(RoundToPixel(4294967296.0L + 7), 7);           // 2^32 + 7: the low 32 bits
  EXPECT_EQ(RoundToPixel(2147483648.0L), INT32_MIN);        // 2^31 wraps to the most negative pixel
  EXPECT_EQ(RoundToInt64(9223372036854775807.0L - 1024), 9223372036854774783);  // exact in extended
  EXPECT_EQ(RoundToInt64(-9223372036854775808.0L), INT64_MIN);
}

TEST(RoundToInt64, NaNAndValuesOutsideThe64BitRangeAreInvalid) {
  for (Real x : {std::numeric_limits<Real>::quiet_NaN(), std::numeric_limits<Real>::infinity(),
                 -std::numeric_limits<Real>::infinity(), 9223372036854775808.0L, 9223372036854775807.5L,
                 -9223372036854775809.0L, 1e30L}) {
    try {
      RoundToInt64(x);
      ADD_FAILURE() << "no failure for " << static_cast<double>(x);
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), "不正な浮動小数点数演算命令");
    }
  }
}

TEST(SqrtOfInt, ANegativeWrappedSumIsInvalid) {
  EXPECT_EQ(SqrtOfInt(100), 10.0L);
  EXPECT_THROW(SqrtOfInt(-1), Failure);
  EXPECT_THROW(SqrtOfInt(INT32_MIN), Failure);
}

TEST(DegreesToRadians, MultipliesByPiFirst) {
  EXPECT_EQ(DegreesToRadians(180), kPi);
  EXPECT_EQ(DegreesToRadians(90), kPi * 90 / 180);
  EXPECT_EQ(DegreesToRadians(-2000000000), static_cast<Real>(-2000000000) * kPi / 180);
}

}  // namespace
}  // namespace vorlane
