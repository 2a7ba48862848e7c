#include "real_math.h"

#include <cmath>

#include "failure.h"

namespace vorlane {

void ThrowInvalidOperation() { throw Failure(msg::kInvalidFloatOp); }

#if defined(__x86_64__) || defined(__i386__)
Real Cos(Real x) {
  Real r;
  __asm__("fcos" : "=t"(r) : "0"(x));
  return r;
}
Real Sin(Real x) {
  Real r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}
#else
// Without an x87 unit the library's functions are the nearest stand-in; the
// last bits may then differ from the pictures of an x86 machine.
Real Cos(Real x) { return std::cos(x); }
Real Sin(Real x) { return std::sin(x); }
#endif

Real SqrtOfInt(int32_t value) {
  if (value < 0) ThrowInvalidOperation();
  return std::sqrt(static_cast<Real>(value));
}

}  // namespace vorlane
