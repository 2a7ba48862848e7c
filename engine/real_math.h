#pragma once
// Real arithmetic runs in extended precision (long double: the x87 80-bit
// format on x86-64). A real becomes a pixel by rounding half to even to a
// 64-bit integer whose low 32 bits are the pixel.
#include <cstdint>

namespace vorlane {

using Real = long double;

// pi to extended precision
inline constexpr Real kPi = 3.141592653589793238462643383279502884L;

// Rounds half to even to a 64-bit integer; NaN or a value outside the 64-bit
// range fails with the invalid-operation message.
int64_t RoundToInt64(Real x);

// The low 32 bits of RoundToInt64(x).
inline int32_t RoundToPixel(Real x) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(x))));
}

// Whole degrees to radians: the degree value multiplied by pi first, then
// divided by 180.
inline Real DegreesToRadians(int32_t degrees) { return static_cast<Real>(degrees) * kPi / 180.0L; }

// Square root of a 32-bit integer sum; a negative (wrapped) sum is an invalid
// real operation.
Real SqrtOfInt(int32_t value);

}  // namespace vorlane
