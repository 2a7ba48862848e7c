// The x87's cosines and sines as the software path holds them: the measured
// table against the hardware (on x86), and the model beyond the table
// against the table (everywhere).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "real_math.h"
#include "soft_real.h"
#include "x87_trig_model.h"
#include "x87_trig_table.h"

namespace vorlane {
namespace {

// Of the 7201 whole degrees -3600..3600 (as tools/x87_trig_check counts them).
constexpr int kModelCosMisses = 66;
constexpr int kModelSinMisses = 74;

SoftReal SoftRadians(int32_t degrees) {
  return SoftReal(degrees) * SoftReal::FromBits(0x4000, 0xC90FDAA22168C235) / SoftReal(180);
}
bool Same(SoftReal a, uint16_t se, uint64_t m) { return a.SignExponent() == se && a.Significand() == m; }

// Every entry is what fcos and fsin give on this machine. A table written on
// another processor, or edited, fails here on the first x86 that runs it.
TEST(X87TrigTable, HoldsTheHardwaresCosinesAndSines) {
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
  for (int32_t d = kX87TrigFirstDegree; d <= kX87TrigLastDegree; ++d) {
    const X87TrigEntry& e = kX87TrigTable[d - kX87TrigFirstDegree];
    volatile long double theta = static_cast<long double>(d) * 3.141592653589793238462643383279502884L / 180;
    long double c, s, x = theta;
    __asm__("fcos" : "=t"(c) : "0"(x));
    __asm__("fsin" : "=t"(s) : "0"(x));
    uint64_t cm, sm;
    uint16_t cse, sse;
    std::memcpy(&cm, &c, 8);
    std::memcpy(&cse, reinterpret_cast<const char*>(&c) + 8, 2);
    std::memcpy(&sm, &s, 8);
    std::memcpy(&sse, reinterpret_cast<const char*>(&s) + 8, 2);
    ASSERT_TRUE(e.cos_m == cm && e.cos_se == cse && e.sin_m == sm && e.sin_se == sse) << d << " degrees";
    // The argument the table is for is the software path's too.
    long double t = theta;
    uint64_t tm;
    uint16_t tse;
    std::memcpy(&tm, &t, 8);
    std::memcpy(&tse, reinterpret_cast<const char*>(&t) + 8, 2);
    ASSERT_TRUE(Same(SoftRadians(d), tse, tm)) << d << " degrees";
  }
#else
  GTEST_SKIP() << "no x87 to measure";
#endif
}

// The model (66-bit pi, then correct rounding) misses the hardware by one
// unit in the last place for about one whole degree in a hundred; over the
// table's range these are the counts, the same on every processor.
TEST(X87TrigModel, MissesTheTableByOneUnitAtKnownDegrees) {
  int cos_off = 0, sin_off = 0;
  for (int32_t d = kX87TrigFirstDegree; d <= kX87TrigLastDegree; ++d) {
    const X87TrigEntry& e = kX87TrigTable[d - kX87TrigFirstDegree];
    const SoftReal theta = SoftRadians(d);
    const SoftReal c = ModelCos(theta), s = ModelSin(theta);
    if (!Same(c, e.cos_se, e.cos_m)) {
      ++cos_off;
      ASSERT_EQ(c.SignExponent(), e.cos_se) << d;
      ASSERT_EQ(c.Significand() > e.cos_m ? c.Significand() - e.cos_m : e.cos_m - c.Significand(), 1u) << d;
    }
    if (!Same(s, e.sin_se, e.sin_m)) {
      ++sin_off;
      ASSERT_EQ(s.SignExponent(), e.sin_se) << d;
      ASSERT_EQ(s.Significand() > e.sin_m ? s.Significand() - e.sin_m : e.sin_m - s.Significand(), 1u) << d;
    }
  }
  EXPECT_EQ(cos_off, kModelCosMisses);
  EXPECT_EQ(sin_off, kModelSinMisses);
}

// The x87's own reduction shows where the result is tiny: at pi_64 / 2 the
// cosine is (pi_64 - pi_66) / 2 = 2^-65 below zero, as the hardware has it.
TEST(X87TrigModel, ReducesByThe66BitPi) {
  const SoftReal half_pi = SoftReal::FromBits(0x3FFF, 0xC90FDAA22168C235);
  EXPECT_TRUE(Same(ModelCos(half_pi), 0xBFBE, uint64_t{1} << 63));
  EXPECT_TRUE(Same(ModelSin(SoftReal::FromBits(0x4000, 0xC90FDAA22168C235)), 0xBFBF, uint64_t{1} << 63));
  EXPECT_TRUE(Same(ModelCos(SoftReal(0)), 0x3FFF, uint64_t{1} << 63));
  EXPECT_TRUE(Same(ModelSin(SoftReal(-0.0)), 0x8000, 0));
  // Beyond 2^63 the instructions leave the argument as it is.
  const SoftReal huge = SoftReal::FromBits(0x403E, 0x8000000000000001);
  EXPECT_TRUE(Same(ModelCos(huge), 0x403E, 0x8000000000000001));
  EXPECT_TRUE(ModelSin(SoftReal::Infinity()).IsNaN());
}

}  // namespace
}  // namespace vorlane
