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
  EXPECT_EQ(RoundToPixel(4294967296.0L + 7), 7);                                // 2^32 + 7: the low 32 bits
  EXPECT_EQ(RoundToPixel(2147483648.0L), INT32_MIN);                            // 2^31 wraps to the most negative pixel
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

// The x87 reduces the argument with its own 66-bit pi, not with the true
// pi: at x = pi_64 / 2 (pi rounded to the 64-bit mantissa) cosine comes out as
// (pi_66 - pi_64) / 2 = -2^-65, at x = pi_64 sine as -2^-64. The C library
// reduces exactly and gives -2.508e-20 and -5.017e-20 instead.
TEST(CosAndSin, AreTheX87InstructionsWithTheirOwnPi) {
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(Cos(DegreesToRadians(90)), -0x1p-65L);
  EXPECT_EQ(Cos(DegreesToRadians(-90)), -0x1p-65L);
  EXPECT_EQ(Sin(DegreesToRadians(180)), -0x1p-64L);
  EXPECT_EQ(Cos(DegreesToRadians(270)), 0x7p-65L);
  EXPECT_NE(Cos(DegreesToRadians(90)), std::cos(DegreesToRadians(90)));
  EXPECT_NE(Sin(DegreesToRadians(330)), std::sin(DegreesToRadians(330)));
#else
  GTEST_SKIP() << "no x87 unit";
#endif
  // Exact where the argument is exact.
  EXPECT_EQ(Cos(0), 1.0L);
  EXPECT_EQ(Sin(0), 0.0L);
  EXPECT_EQ(Sin(DegreesToRadians(90)), 1.0L);
  // Far from zero the reduction still works: whole-degree angles up to 2^31
  // are below 4e7 radians, far below the 2^63 where the instructions stop,
  // and the 66-bit pi costs about 1e-13 there against the exact reduction.
  const Real big = DegreesToRadians(2000000000);  // 200 degrees, give or take the argument's own rounding
  EXPECT_NEAR(static_cast<double>(Cos(big)), static_cast<double>(std::cos(big)), 1e-12);
  EXPECT_NEAR(static_cast<double>(Sin(big)), static_cast<double>(std::sin(big)), 1e-12);
  EXPECT_NEAR(static_cast<double>(Cos(big)), -0.9396926207859084, 1e-10);
  EXPECT_NEAR(static_cast<double>(Sin(big)), -0.3420201433256687, 1e-10);
}

}  // namespace
}  // namespace vorlane
