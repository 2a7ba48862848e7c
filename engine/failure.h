#pragma once
// A failure ends the running command where it occurs; the window shows its
// message in the standard error box. Messages are UTF-8.
//
// A failure that comes from the value of a numeric field also says which
// fields are to blame, so that other front ends (the renderer's options, the
// Python module's keywords) can name the setting without reading the message.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "field.h"

namespace vorlane {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message), message_(message) {}
  Failure(const std::string& message, std::initializer_list<Field> fields)
      : std::runtime_error(message), message_(message), fields_(fields) {}
  // The whole message; what() stops at a NUL that a field's text may hold.
  const std::string& message() const { return message_; }
  // The fields whose values failed: the field whose text does not convert;
  // the divisor of a division by zero; dividend and divisor of a division
  // that overflows. Empty where no field is to blame.
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::string message_;
  std::vector<Field> fields_;
};

namespace msg {
inline constexpr const char* kDivisionByZero = "ゼロによる除算";
inline constexpr const char* kIntOverflow = "整数のオーバーフロー";
inline constexpr const char* kInvalidFloatOp = "不正な浮動小数点数演算命令";
inline constexpr const char* kWriteError = "ストリームへの書き込みエラー";
inline constexpr const char* kOutOfResources = "システム リソースが足りません";
inline constexpr const char* kNoTimer = "タイマーを取得できません";

inline std::string NotANumber(const std::string& text) { return "'" + text + "' は数値ではありません"; }
inline std::string CannotCreate(const std::string& name) { return "ファイル " + name + " を作成できません"; }
}  // namespace msg

}  // namespace vorlane
