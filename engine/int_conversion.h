#pragma once
// The integer conversion of a field's text: leading spaces, then a decimal
// number with an optional sign, or a hexadecimal bit pattern after "$", "x",
// "X", "0x" or "0X"; nothing may follow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field.h"

namespace vorlane {

std::optional<int32_t> TryStrToInt(std::string_view text);

// Fails with "'%s' は数値ではありません", the whole text in place of %s.
int32_t StrToInt(const std::string& text);
// StrToInt of a field's text: the failure names the field.
int32_t FieldToInt(const std::string& text, Field field);

}  // namespace vorlane
