/*
 * Stores one draw's pattern choice; only the parallel pattern gets an offset, half its shift
 * rounded.
 */
#include "pair_maker.h"

namespace vorlane {

PairMaker::PairMaker(StimulusType type, Point centre, int32_t shift_distance)
    : type_(type),
      centre_(centre),
      shift_(shift_distance),
      offset_(type == kParallel ? RoundToPixel(static_cast<Real>(shift_distance) / 2) : 0) {}

}  // namespace vorlane
