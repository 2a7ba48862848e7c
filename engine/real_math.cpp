#include "real_math.h"

#include <cfenv>
#include <cmath>

#include "failure.h"

namespace vorlane {

int64_t RoundToInt64(Real x) {
  // 2^63 is exactly representable; the valid range is [-2^63, 2^63).
  constexpr Real kLimit = 9223372036854775808.0L;
  if (std::isnan(x) || x >= kLimit || x < -kLimit) throw Failure(msg::kInvalidFloatOp);
  // rintl honours the current rounding mode, which is round-to-nearest, ties
  // to even unless someone changed it; the engine never does.
  const Real r = std::rintl(x);
  if (r >= kLimit) throw Failure(msg::kInvalidFloatOp);
  return static_cast<int64_t>(r);
}

Real SqrtOfInt(int32_t value) {
  if (value < 0) throw Failure(msg::kInvalidFloatOp);
  return std::sqrt(static_cast<Real>(value));
}

}  // namespace vorlane
