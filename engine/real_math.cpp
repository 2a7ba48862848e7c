#include "real_math.h"

#include <cmath>

#include "failure.h"

namespace vorlane {

void ThrowInvalidOperation() { throw Failure(msg::kInvalidFloatOp); }

Real SqrtOfInt(int32_t value) {
  if (value < 0) ThrowInvalidOperation();
  return std::sqrt(static_cast<Real>(value));
}

}  // namespace vorlane
