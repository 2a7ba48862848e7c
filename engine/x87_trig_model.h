#pragma once
// A model of the x87's fcos and fsin for the software path: the argument is
// reduced by the x87's own approximation of pi, 0xC90FDAA22168C234C * 2^-66
// (pi to 66 bits, 2^-67.6 below the true pi), exactly, and the cosine or sine
// of what remains is rounded correctly to 64 bits. The hardware's own
// polynomial misses that by one unit in the last place for about one whole
// degree in a hundred (the README gives the measured figures), so the pictures'
// angles come from the table in x87_trig_table.h and this model serves the
// arguments beyond it (jittered angles, whole degrees far out).
//
// As the instructions do, an argument of magnitude 2^63 or more comes back
// unchanged, an infinity gives the real indefinite and a NaN itself, quieted.
#include <cstdint>

#include "soft_real.h"

namespace vorlane {

SoftReal ModelCos(SoftReal x);
SoftReal ModelSin(SoftReal x);

namespace x87_trig_model {
// Half the reducing constant in units of 2^-130 (a 5-word number, low word
// first): the model with another pi, for measuring which the hardware uses.
struct QuarterPeriod {
  uint64_t words[5];
};
extern const QuarterPeriod kX87QuarterPeriod;
void CosSin(SoftReal x, const QuarterPeriod& quarter, SoftReal* cos, SoftReal* sin);
}  // namespace x87_trig_model

}  // namespace vorlane
