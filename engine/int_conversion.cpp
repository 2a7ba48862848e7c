/*
 * Converts a field's text to a 32-bit integer: TryStrToInt reports a bad text as empty, while
 * StrToInt and FieldToInt turn that into a Failure, the latter naming the field.
 */
#include "int_conversion.h"

#include "failure.h"

namespace vorlane {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;  // spaces only, not tabs
  std::string_view rest = text.substr(pos);

  size_t prefix = 0;
  // A sign may not come before a hex prefix: "-$1" falls to the decimal branch and fails on '$'.
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    std::string_view digits = rest.substr(prefix);
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      // Leading zeros are not counted, so "$000000001" passes while "$100000000" (nine significant
      // digits) fails; eight digits fill all 32 bits, so "$FFFFFFFF" gives -1.
      if (significant > 0 || d != 0) ++significant;
      if (significant > 8) return std::nullopt;
      value = (value << 4) | uint32_t(d);
    }
    return static_cast<int32_t>(value);
  }

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + uint64_t(c - '0');
    // Stopping at 2^31 keeps the magnitude small and still admits "-2147483648"; the positive
    // check below then rejects "2147483648".
    if (magnitude > (uint64_t{1} << 31)) return std::nullopt;
  }
  if (negative) return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  if (magnitude > uint64_t{INT32_MAX}) return std::nullopt;
  return static_cast<int32_t>(magnitude);
}

int32_t StrToInt(const std::string& text) {
  if (auto v = TryStrToInt(text)) return *v;
  throw Failure(msg::NotANumber(text));
}

int32_t FieldToInt(const std::string& text, Field field) {
  if (auto v = TryStrToInt(text)) return *v;
  throw Failure(msg::NotANumber(text), {field});
}

}  // namespace vorlane
