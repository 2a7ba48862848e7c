/*
 * Supplies the cosine, sine, precision setup and integer square root of real arithmetic, choosing
 * per build between x87 instructions and measured-table-plus-model software values.
 */
#include "real_math.h"

#include "failure.h"
#include "x87_trig_model.h"
#include "x87_trig_table.h"

namespace vorlane {

void ThrowInvalidOperation() { throw Failure(msg::kInvalidFloatOp); }

#if VORLANE_X87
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

void EnsureExtendedPrecision() {
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // Precision control (bits 8-9) 11: 64 bits; rounding control (bits 10-11)
  // 00: to nearest.
  const uint16_t wanted = static_cast<uint16_t>((control & ~0x0F00u) | 0x0300u);
  if (control != wanted) __asm__ volatile("fldcw %0" : : "m"(wanted));
}
#else
namespace {
// The table's entry when x is exactly DegreesToRadians(d) for a d it holds.
const X87TrigEntry* TableEntry(Real x) {
  // Rounds back to the nearest whole degree in double; the exact bit comparison below then rejects
  // any argument not produced by DegreesToRadians of that degree.
  const double degrees = ToDouble(x) * (180 / 3.141592653589793);
  // One degree of slack on each side; a NaN fails both comparisons and falls through to the model.
  if (!(degrees > kX87TrigFirstDegree - 1 && degrees < kX87TrigLastDegree + 1)) return nullptr;
  const int32_t d = static_cast<int32_t>(degrees < 0 ? degrees - 0.5 : degrees + 0.5);
  if (d < kX87TrigFirstDegree || d > kX87TrigLastDegree) return nullptr;
  const Real exact = DegreesToRadians(d);
  if (exact.SignExponent() != x.SignExponent() || exact.Significand() != x.Significand()) return nullptr;
  return &kX87TrigTable[d - kX87TrigFirstDegree];
}
}  // namespace

Real Cos(Real x) {
  if (const X87TrigEntry* e = TableEntry(x)) return SoftReal::FromBits(e->cos_se, e->cos_m);
  return ModelCos(x);
}
Real Sin(Real x) {
  if (const X87TrigEntry* e = TableEntry(x)) return SoftReal::FromBits(e->sin_se, e->sin_m);
  return ModelSin(x);
}

void EnsureExtendedPrecision() {}
#endif

Real SqrtOfInt(int32_t value) {
  // Failing here keeps a NaN from Sqrt out of the later pixel rounding.
  if (value < 0) ThrowInvalidOperation();
  return Sqrt(static_cast<Real>(value));
}

}  // namespace vorlane
