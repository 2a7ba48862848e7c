/*
 * Maps each Field to its member of StimulusSettings, so code walking kFields can read or set any
 * of the eight numbers by Field. ReadField converts a field's text as the form shows it at the
 * moment of the call.
 */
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

// A Field outside the listed enumerators matches no case, and every number stays unchanged.
void StimulusSettings::Set(Field f, int32_t value) {
  switch (f) {
    case Field::CanvasWidth: CanvasWidth = value; return;
    case Field::CanvasHeight: CanvasHeight = value; return;
    case Field::BlockSizeX: BlockSizeX = value; return;
    case Field::BlockSizeY: BlockSizeY = value; return;
    case Field::DotSize: DotSize = value; return;
    case Field::ShiftDistance: ShiftDistance = value; return;
    case Field::Phi: Phi = value; return;
    case Field::SNRatio: SNRatio = value; return;
  }
}

// The text is fetched afresh on each call, and the field is passed along so a failed conversion
// can name it.
int32_t ReadField(const SettingsForm& form, Field field) { return FieldToInt(form.FieldText(field), field); }

}  // namespace vorlane
