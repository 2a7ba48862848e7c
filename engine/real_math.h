#pragma once
// Real arithmetic runs in extended precision (long double: the x87 80-bit
// format on x86-64). A real becomes a pixel by rounding half to even to a
// 64-bit integer whose low 32 bits are the pixel.
#include <cmath>
#include <cstdint>

namespace vorlane {

using Real = long double;

// The nearest double, rounded half to even.
inline double ToDouble(Real x) { return static_cast<double>(x); }

// pi to extended precision
inline constexpr Real kPi = 3.141592653589793238462643383279502884L;

[[noreturn]] void ThrowInvalidOperation();

// Rounds half to even to a 64-bit integer; NaN or a value outside the 64-bit
// range fails with the invalid-operation message.
inline int64_t RoundToInt64(Real x) {
  // Values from 2^63 - 1/2 up round to 2^63 or more; below -2^63 the next
  // extended value is -2^63 - 1. NaN fails both tests.
  constexpr Real kLimit = 9223372036854775808.0L;  // 2^63, exact
  if (!(x >= -kLimit && x < kLimit - 0.5L)) ThrowInvalidOperation();
    // Rounds in the current rounding mode, which is round to nearest, ties to
    // even, unless someone changed it; the engine never does. On the x87 one
    // fistp does it; the library call costs more than a whole pair.
#if defined(__x86_64__) || defined(__i386__)
  int64_t r;
  __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
  return r;
#else
  return std::llrintl(x);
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
#if defined(__x86_64__) || defined(__i386__)
  int64_t r;
  __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
#else
  return RoundToPixel(x);
#endif
}

// Whole degrees to radians: the degree value multiplied by pi first, then
// divided by 180.
inline Real DegreesToRadians(int32_t degrees) { return static_cast<Real>(degrees) * kPi / 180.0L; }

// Cosine and sine as the x87 fcos and fsin instructions give them for the
// extended argument. The C library reduces the angle differently and differs
// in the last bits (cos of 90 degrees: -2.508e-20 there, -2.711e-20 here),
// and those bits decide rounding ties of the end points. Both instructions
// leave an argument of magnitude 2^63 or more unreduced; whole-degree angles
// in radians stay below 4e7.
Real Cos(Real x);
Real Sin(Real x);

// Square root of a 32-bit integer sum; a negative (wrapped) sum is an invalid
// real operation.
Real SqrtOfInt(int32_t value);

}  // namespace vorlane
