#include "decimal.h"

// <charconv> first: libstdc++ defines its feature-test macro in this header
// (GCC 12's <version> does not have it), so the test below must follow it.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

// VORLANE_DECIMAL_FALLBACK builds the fallback where it would not be chosen,
// so that its test can compare it with the library's.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && !defined(VORLANE_DECIMAL_FALLBACK)
#define VORLANE_FLOAT_CHARCONV 1
#else
#define VORLANE_FLOAT_CHARCONV 0
#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>
#endif

namespace vorlane::render {

namespace {

#if VORLANE_FLOAT_CHARCONV
std::optional<double> ReadBack(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
#else
// Where the library lacks the floating-point from_chars and to_chars (the
// browser build's libc++), the standard streams in the classic locale: they
// read and write with a decimal point whatever the process's locale, and need
// no system call.
std::optional<double> ReadBack(std::string_view text) {
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

std::string Written(double value, bool fixed, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << (fixed ? std::fixed : std::scientific) << std::setprecision(digits) << value;
  return out.str();
}
#endif

}  // namespace

bool DecimalUsesCharconv() { return VORLANE_FLOAT_CHARCONV != 0; }

std::optional<double> ParseDecimal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9') {
      ++digits;
    } else if (text[j] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // from_chars takes no '+'; a leading "." reads as it is.
  const std::string_view body = text[0] == '+' ? text.substr(1) : text;
  const std::optional<double> value = ReadBack(body);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string ShortDecimal(double value) {
#if VORLANE_FLOAT_CHARCONV
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
#else
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The fewest significant digits that read back to the value; of the two
  // forms at that precision, the shorter one (to_chars's rule; fixed on a
  // tie).
  for (int precision = 1; precision <= 17; ++precision) {
    std::string scientific = Written(value, false, precision - 1);
    if (ReadBack(scientific) != value) continue;
    // The streams write "1.5e+20" with at least two exponent digits, as
    // to_chars does.
    const size_t e = scientific.find('e');
    const int exp10 = std::atoi(scientific.c_str() + e + 1);
    const std::string fixed = Written(value, true, std::max(0, precision - 1 - exp10));
    if (ReadBack(fixed) != value) return scientific;
    return fixed.size() <= scientific.size() ? fixed : scientific;
  }
  return Written(value, false, 16);
#endif
}

}  // namespace vorlane::render
