#include "settings.h"

#include "int_conversion.h"

namespace vorlane {

int32_t ReadField(const SettingsForm& form, Field field) { return StrToInt(form.FieldText(Info(field).control)); }

}  // namespace vorlane
