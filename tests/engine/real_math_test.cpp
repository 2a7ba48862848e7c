#include "real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine_fixture.h"
#include "failure.h"

namespace vorlane {
namespace {

// Values written as sums and quotients of exact reals, so that the same
// tests run on the x87 and on SoftReal.
TEST(RoundToInt64, HalfToEvenAndLow32BitsForPixels) {
  EXPECT_EQ(RoundToInt64(Real(2.5)), 2);
  EXPECT_EQ(RoundToInt64(Real(3.5)), 4);
  EXPECT_EQ(RoundToInt64(Real(-2.5)), -2);
  EXPECT_EQ(RoundToInt64(Real(317.5)), 318);
  EXPECT_EQ(RoundToInt64(Real(312.5)), 312);
  EXPECT_EQ(RoundToInt64(Real(0.5) - Real(1) / Real(uint64_t{1} << 60)), 0);  // just below a half
  EXPECT_EQ(RoundToPixel(Real(4294967296.0) + 7), 7);                         // 2^32 + 7: the low 32 bits
  EXPECT_EQ(RoundToPixel(Real(2147483648.0)), INT32_MIN);                     // 2^31 wraps to the most negative pixel
  EXPECT_EQ(RoundToInt64(Real(INT64_MAX) - 1024), 9223372036854774783);       // exact in extended
  EXPECT_EQ(RoundToInt64(Real(INT64_MIN)), INT64_MIN);
}

TEST(RoundToInt64, NaNAndValuesOutsideThe64BitRangeAreInvalid) {
  const Real zero = 0;
  const Real two63 = Real(uint64_t{1} << 63);
  for (Real x : {zero / zero, Real(1) / zero, -Real(1) / zero, two63, two63 - Real(0.5), -two63 - 1, Real(1e30)}) {
    try {
      RoundToInt64(x);
      ADD_FAILURE() << "no failure for " << ToDouble(x);
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), "不正な浮動小数点数演算命令");
    }
  }
}

TEST(SqrtOfInt, ANegativeWrappedSumIsInvalid) {
  EXPECT_TRUE(SqrtOfInt(100) == Real(10));
  EXPECT_THROW(SqrtOfInt(-1), Failure);
  EXPECT_THROW(SqrtOfInt(INT32_MIN), Failure);
}

TEST(DegreesToRadians, MultipliesByPiFirst) {
  EXPECT_TRUE(DegreesToRadians(180) == kPi);
  EXPECT_TRUE(DegreesToRadians(90) == kPi * 90 / 180);
  EXPECT_TRUE(DegreesToRadians(-2000000000) == static_cast<Real>(-2000000000) * kPi / 180);
}

TEST(RealPaths, PiIsTheX87sToTheLastBit) {
  uint64_t significand;
  uint16_t sign_exponent;
#if VORLANE_X87
  std::memcpy(&significand, &kPi, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&kPi) + 8, 2);
#else
  significand = kPi.Significand();
  sign_exponent = kPi.SignExponent();
#endif
  EXPECT_EQ(significand, 0xC90FDAA22168C235u);
  EXPECT_EQ(sign_exponent, 0x4000);
  EXPECT_EQ(ToDouble(kPi), 3.141592653589793);
}

// The x87 reduces the argument with its own 66-bit pi, not with the true
// pi: at x = pi_64 / 2 (pi rounded to the 64-bit mantissa) cosine comes out as
// (pi_66 - pi_64) / 2 = -2^-65, at x = pi_64 sine as -2^-64. The C library
// reduces exactly and gives -2.508e-20 and -5.017e-20 instead. Both paths
// give the x87's values.
TEST(CosAndSin, AreTheX87InstructionsWithTheirOwnPi) {
  const Real two65 = Real(uint64_t{1} << 63) * 4;
  EXPECT_TRUE(Cos(DegreesToRadians(90)) == -1 / two65);
  EXPECT_TRUE(Cos(DegreesToRadians(-90)) == -1 / two65);
  EXPECT_TRUE(Sin(DegreesToRadians(180)) == -2 / two65);
  EXPECT_TRUE(Cos(DegreesToRadians(270)) == 7 / two65);
#if VORLANE_X87
  EXPECT_NE(Cos(DegreesToRadians(90)), std::cos(DegreesToRadians(90)));
  EXPECT_NE(Sin(DegreesToRadians(330)), std::sin(DegreesToRadians(330)));
#endif
  // Exact where the argument is exact.
  EXPECT_TRUE(Cos(0) == Real(1));
  EXPECT_TRUE(Sin(0) == Real(0));
  EXPECT_TRUE(Sin(DegreesToRadians(90)) == Real(1));
  // Far from zero the reduction still works: whole-degree angles up to 2^31
  // are below 4e7 radians, far below the 2^63 where the instructions stop,
  // and the 66-bit pi costs about 1e-13 there against the exact reduction.
  const Real big = DegreesToRadians(2000000000);  // 200 degrees, give or take the argument's own rounding
  EXPECT_NEAR(ToDouble(Cos(big)), -0.9396926207859084, 1e-10);
  EXPECT_NEAR(ToDouble(Sin(big)), -0.3420201433256687, 1e-10);
}

// A program that sets the x87 to 53-bit precision (as Windows starts its
// programs) gets the same pictures: the draw puts 64 bits back first.
TEST(EnsureExtendedPrecision, ADrawAt53BitPrecisionGivesThe64BitPicture) {
#if VORLANE_X87
  for (StimulusType type : {kSpiral, kParallel, kHyperbolic}) {
    for (const char* phi : {"270", "330", "60"}) {
      testing::EngineFixture extended, reduced;
      extended.form.Set(Field::Phi, phi);
      reduced.form.Set(Field::Phi, phi);
      extended.engine.Draw(type);
      uint16_t control, changed;
      __asm__ volatile("fnstcw %0" : "=m"(control));
      changed = static_cast<uint16_t>((control & ~0x0300u) | 0x0200u);  // precision control 10: 53 bits
      __asm__ volatile("fldcw %0" : : "m"(changed));
      // At 53 bits the x87 rounds the rules' sums differently.
      volatile long double third = 1.0L;
      third = third / 3;
      const bool reduced_precision = third != 1.0L / 3;
      reduced.engine.Draw(type);
      uint16_t after;
      __asm__ volatile("fnstcw %0" : "=m"(after));
      __asm__ volatile("fldcw %0" : : "m"(control));
      EXPECT_TRUE(reduced_precision);
      EXPECT_EQ(after, control);
      EXPECT_EQ(reduced.surface.Pixels(), extended.surface.Pixels()) << type << " " << phi;
    }
  }
#else
  GTEST_SKIP() << "no x87 on this path";
#endif
}

}  // namespace
}  // namespace vorlane
