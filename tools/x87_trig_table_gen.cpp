// Writes engine/x87_trig_table.cpp: the x87's fcos and fsin of every whole
// degree of the table's range, measured on this machine's x87 with the
// engine's own DegreesToRadians on the hardware path.
//
//   x87_trig_table_gen > engine/x87_trig_table.cpp
#include <cstdio>
#include <cstring>

#include "real_math.h"
#include "x87_trig_table.h"

#if !VORLANE_X87
#error "the table is measured on the x87: build this on x86 without VORLANE_SOFT_REAL"
#endif

namespace {

struct Bits {
  uint64_t m;
  uint16_t se;
};
Bits Of(long double x) {
  Bits b;
  std::memcpy(&b.m, &x, 8);
  std::memcpy(&b.se, reinterpret_cast<const char*>(&x) + 8, 2);
  return b;
}

}  // namespace

int main() {
  vorlane::EnsureExtendedPrecision();
  std::printf(
      "// Written by tools/x87_trig_table_gen.cpp on an x87; do not edit.\n"
      "// {cos significand, sin significand, cos sign and exponent, sin sign and exponent}\n"
      "#include \"x87_trig_table.h\"\n\n"
      "namespace vorlane {\n\n"
      "const X87TrigEntry kX87TrigTable[kX87TrigLastDegree - kX87TrigFirstDegree + 1] = {\n");
  for (int32_t d = vorlane::kX87TrigFirstDegree; d <= vorlane::kX87TrigLastDegree; ++d) {
    const long double theta = vorlane::DegreesToRadians(d);
    const Bits c = Of(vorlane::Cos(theta)), s = Of(vorlane::Sin(theta));
    std::printf("    {0x%016llX, 0x%016llX, 0x%04X, 0x%04X},  // %d\n", static_cast<unsigned long long>(c.m),
                static_cast<unsigned long long>(s.m), c.se, s.se, d);
  }
  std::printf("};\n\n}  // namespace vorlane\n");
  return 0;
}
