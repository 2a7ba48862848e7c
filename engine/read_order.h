#pragma once
// The order in which a draw reads its numeric fields. Of several bad texts
// the first one read is the one reported, so the engine's draw and every
// check made ahead of a draw (CheckDrawSettings) walk these two lists.
#include <array>

#include "field.h"

namespace vorlane {

// A new dot field: the block sizes, the dot size (converted, not used), then
// the canvas size.
inline constexpr std::array<Field, 5> kDotFieldReads{Field::BlockSizeX, Field::BlockSizeY, Field::DotSize,
                                                     Field::CanvasWidth, Field::CanvasHeight};
// The draw itself, after its new dot field and the clear. The first five
// converted just before, so only the last three can fail here.
inline constexpr std::array<Field, 8> kDrawReads{Field::DotSize,       Field::BlockSizeX,   Field::BlockSizeY,
                                                 Field::CanvasWidth,   Field::CanvasHeight, Field::SNRatio,
                                                 Field::ShiftDistance, Field::Phi};

}  // namespace vorlane
