// The integer conversion against an independent reading of the forms it
// accepts: spaces, then an optional sign and decimal digits within the 32-bit
// range, or one of "$", "x", "X", "0x", "0X" and a bit pattern of at most 32
// significant bits; nothing else, and nothing after.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "failure.h"
#include "int_conversion.h"

namespace {

std::optional<int32_t> Reference(const std::string& text) {
  static const std::regex decimal("^ *([+-]?)([0-9]+)$");
  static const std::regex hex("^ *(\\$|x|X|0x|0X)([0-9A-Fa-f]+)$");
  std::smatch m;
  if (std::regex_match(text, m, decimal)) {
    std::string digits = m[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 10) return std::nullopt;
    const long long v = std::stoll(digits) * (m[1].str() == "-" ? -1 : 1);
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  if (std::regex_match(text, m, hex)) {
    std::string digits = m[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 8) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return -1;  // the forms are short; long texts only repeat them
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto got = vorlane::TryStrToInt(text);
  if (got != Reference(text)) {
    std::fprintf(stderr, "'%s': conversion %s, reference %s\n", text.c_str(),
                 got ? std::to_string(*got).c_str() : "fails", Reference(text) ? "accepts" : "refuses");
    std::abort();
  }
  try {
    const int32_t v = vorlane::StrToInt(text);
    if (!got || v != *got) std::abort();
  } catch (const vorlane::Failure& f) {
    if (got || f.message() != "'" + text + "' は数値ではありません") std::abort();
  }
  return 0;
}
