#include "settings.h"

#include "int_conversion.h"

namespace vorlane {

int32_t StimulusSettings::Value(Field f) const {
  switch (f) {
    case Field::CanvasWidth: return CanvasWidth;
    case Field::CanvasHeight: return CanvasHeight;
    case Field::BlockSizeX: return BlockSizeX;
    case Field::BlockSizeY: return BlockSizeY;
    case Field::DotSize: return DotSize;
    case Field::ShiftDistance: return ShiftDistance;
    case Field::Phi: return Phi;
    case Field::SNRatio: return SNRatio;
  }
  return SNRatio;  // not reached: every Field is listed
}

int32_t ReadField(const SettingsForm& form, Field field) { return StrToInt(form.FieldText(field)); }

}  // namespace vorlane
