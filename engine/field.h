#pragma once
// The eight numeric fields and the three selectors of a stimulus, by what they
// mean. The window alone knows which of its controls holds each.
#include <cstddef>

namespace vorlane {

enum class Field { CanvasWidth, CanvasHeight, BlockSizeX, BlockSizeY, DotSize, ShiftDistance, Phi, SNRatio };
enum class Selector { PairStyle, FieldShape, StimulusType };

inline constexpr size_t kFieldCount = 8;
inline constexpr size_t kSelectorCount = 3;

}  // namespace vorlane
