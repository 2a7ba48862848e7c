#pragma once
// The x87's fcos and fsin of DegreesToRadians(d), the extended argument, for
// every whole degree d from kX87TrigFirstDegree to kX87TrigLastDegree, as the
// hardware gives them: the software path's cosines and sines of whole
// degrees. Measured on x86 by tools/x87_trig_table_gen.cpp, which writes
// x87_trig_table.cpp; a test on x86 checks the table against the hardware.
#include <cstdint>

namespace vorlane {

inline constexpr int32_t kX87TrigFirstDegree = -3600;
inline constexpr int32_t kX87TrigLastDegree = 3600;

// The two values' bits: significand, then sign and exponent.
struct X87TrigEntry {
  uint64_t cos_m;
  uint64_t sin_m;
  uint16_t cos_se;
  uint16_t sin_se;
};

// Indexed by d - kX87TrigFirstDegree.
extern const X87TrigEntry kX87TrigTable[kX87TrigLastDegree - kX87TrigFirstDegree + 1];

}  // namespace vorlane
