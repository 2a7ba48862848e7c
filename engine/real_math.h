#pragma once
// Real arithmetic runs in the x87's extended precision (80 bits: a 64-bit
// significand). A real becomes a pixel by rounding half to even to a 64-bit
// integer whose low 32 bits are the pixel.
//
// Two paths give the same bits. On x86 the x87 itself computes (Real is long
// double, cosine and sine are its fcos and fsin); everywhere else, and on x86
// when built with VORLANE_SOFT_REAL, Real is SoftReal, the same arithmetic in
// software, with the x87's cosines and sines taken from a table measured on
// the hardware (x87_trig_table.h) and beyond it from a model of the
// instructions (x87_trig_model.h). VORLANE_X87 tells which path is built.
#include <cmath>
#include <cstdint>

#include "soft_real.h"

#if !defined(VORLANE_SOFT_REAL) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && \
    __LDBL_MANT_DIG__ == 64
#define VORLANE_X87 1
#else
#define VORLANE_X87 0
#endif

namespace vorlane {

#if VORLANE_X87
using Real = long double;
// pi to extended precision
inline constexpr Real kPi = 3.141592653589793238462643383279502884L;
#else
using Real = SoftReal;
// pi rounded to the 64-bit significand, as the x87's fldpi and the compiler's
// long double literal give it.
inline constexpr Real kPi = SoftReal::FromBits(0x4000, 0xC90FDAA22168C235);
#endif

[[noreturn]] void ThrowInvalidOperation();

// The conversions and functions the engine uses, on either path.
inline double ToDouble(Real x) { return static_cast<double>(x); }
// n / 2, exact.
inline Real Half(int32_t n) {
#if VORLANE_X87
  return static_cast<Real>(n) / 2;
#else
  return SoftReal::Half(n);
#endif
}
#if VORLANE_X87
inline Real Sqrt(Real x) { return std::sqrt(x); }
inline Real Fabs(Real x) { return std::fabs(x); }
#endif  // else SoftReal's own, found by argument-dependent lookup

// Rounds half to even to a 64-bit integer; NaN or a value outside the 64-bit
// range fails with the invalid-operation message.
inline int64_t RoundToInt64(Real x) {
#if VORLANE_X87
  // Values from 2^63 - 1/2 up round to 2^63 or more; below -2^63 the next
  // extended value is -2^63 - 1. NaN fails both tests.
  constexpr Real kLimit = 9223372036854775808.0L;  // 2^63, exact
  if (!(x >= -kLimit && x < kLimit - 0.5L)) ThrowInvalidOperation();
  // Rounds in the current rounding mode, which is round to nearest, ties to
  // even (EnsureExtendedPrecision sees to it). On the x87 one fistp does it;
  // the library call costs more than a whole pair.
  int64_t r;
  __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
  return r;
#else
  constexpr Real kLimit = SoftReal::FromBits(0x403E, uint64_t{1} << 63);     // 2^63
  constexpr Real kLimitLessHalf = SoftReal::FromBits(0x403D, ~uint64_t{0});  // 2^63 - 1/2, exact
  if (!(x >= -kLimit && x < kLimitLessHalf)) ThrowInvalidOperation();
  return x.RoundToInt64InRange();
#endif
}

// The low 32 bits of RoundToInt64(x).
inline int32_t RoundToPixel(Real x) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(x))));
}

// RoundToPixel for a value that the caller knows to lie within +-2^62, so
// that it can fail no range check: the pair rules' sums of 32-bit halves and
// their products with a cosine or sine. One rounding instruction on the x87.
inline int32_t RoundInRangeToPixel(Real x) {
#if VORLANE_X87
  int64_t r;
  __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
#else
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x.RoundToInt64InRange())));
#endif
}

// Whole degrees to radians: the degree value multiplied by pi first, then
// divided by 180.
inline Real DegreesToRadians(int32_t degrees) { return static_cast<Real>(degrees) * kPi / Real(180); }

// Cosine and sine as the x87 fcos and fsin instructions give them for the
// extended argument. The C library reduces the angle differently and differs
// in the last bits (cos of 90 degrees: -2.508e-20 there, -2.711e-20 here),
// and those bits decide rounding ties of the end points. Both instructions
// leave an argument of magnitude 2^63 or more unreduced; whole-degree angles
// in radians stay below 4e7. On the software path an argument that is
// DegreesToRadians(d) for d in the measured table's range takes the table's
// value, any other the model's.
Real Cos(Real x);
Real Sin(Real x);

// Square root of a 32-bit integer sum; a negative (wrapped) sum is an invalid
// real operation.
Real SqrtOfInt(int32_t value);

// The x87 computes as above only with precision control at 64 bits and
// rounding to nearest; Windows starts programs at 53 bits, and a program that
// embeds the engine may change either. Sets both when they differ (on the
// hardware path; nothing to do on the software path). Called before each
// draw.
void EnsureExtendedPrecision();

}  // namespace vorlane
