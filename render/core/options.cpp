/*
 * Names the stimulus, pair-style and field-shape codes, and gives each numeric field its default
 * text.
 */
#include "options.h"


namespace vorlane::render {

std::string_view StimulusName(StimulusType type) {
  switch (type) {
    case kSpiral: return "spiral";
    case kParallel: return "parallel";
    case kHyperbolic: return "hyperbolic";
  }
  return "";
}

// Any value other than kLines is named dots, and any value other than kSquare circular.
std::string_view PairStyleName(int32_t style) { return style == kLines ? "lines" : "dots"; }
std::string_view FieldShapeName(int32_t shape) { return shape == kSquare ? "square" : "circular"; }

PictureSettings::PictureSettings() {
  for (const FieldInfo& info : kFields) Text(info.field) = std::string(info.default_text);
}

}  // namespace vorlane::render
