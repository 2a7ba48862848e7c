#include "real_math.h"

#include <cfenv>
#include <cmath>

#include "failure.h"

namespace vorlane {

int64_t RoundToInt64(Real x) {
  // Values from 2^63 - 1/2 up round to 2^63 or more; below -2^63 the next
  // extended value is -2^63 - 1. NaN fails both tests.
  constexpr Real kLimit = 9223372036854775808.0L;  // 2^63, exact
  if (!(x >= -kLimit && x < kLimit - 0.5L)) throw Failure(msg::kInvalidFloatOp);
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

Real SqrtOfInt(int32_t value) {
  if (value < 0) throw Failure(msg::kInvalidFloatOp);
  return std::sqrt(static_cast<Real>(value));
}

}  // namespace vorlane
