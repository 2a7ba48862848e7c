#include "decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#include <charconv>
#define VORLANE_FLOAT_CHARCONV 1
#else
#include <locale.h>
#endif

namespace vorlane::render {

namespace {

#if !VORLANE_FLOAT_CHARCONV
// The "C" locale, for the C library's conversions wherever to_chars and
// from_chars for doubles are missing.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}
#endif

// The text of a double read back, exactly as ParseDecimal's last step does
// (digits, point, exponent: the forms snprintf writes).
std::optional<double> ReadBack(const std::string& text) {
#if VORLANE_FLOAT_CHARCONV
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
#else
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, CLocale());
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
#endif
}

}  // namespace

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
  // Neither from_chars nor strtod need the '+'; a leading "." reads as it is.
  const std::string_view body = text[0] == '+' ? text.substr(1) : text;
  const std::optional<double> value = ReadBack(std::string(body));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string ShortDecimal(double value) {
#if VORLANE_FLOAT_CHARCONV
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
#else
  // snprintf's decimal point follows the thread's locale.
  struct CLocaleHere {
    locale_t previous = uselocale(CLocale());
    ~CLocaleHere() { uselocale(previous); }
  } c_locale;
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The fewest significant digits that read back to the value; of the two
  // forms at that precision, the shorter one (to_chars's rule; fixed on a
  // tie).
  for (int precision = 1; precision <= 17; ++precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    if (ReadBack(buffer) != value) continue;
    std::string scientific = buffer;
    // %e writes "1.50000e+20" forms with the digits asked: trim to to_chars's
    // "1.5e+20" (the digits are already the fewest).
    const size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e), exponent = scientific.substr(e);
    int exp10 = std::atoi(exponent.c_str() + 1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    scientific = mantissa + exp_text;
    // Fixed notation with no more significant digits.
    char fixed_buffer[400];  // up to 309 digits before the point
    const int decimals = std::max(0, precision - 1 - exp10);
    std::snprintf(fixed_buffer, sizeof fixed_buffer, "%.*f", decimals, value);
    const std::string fixed = fixed_buffer;
    if (ReadBack(fixed) != value) return scientific;
    return fixed.size() <= scientific.size() ? fixed : scientific;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
#endif
}

}  // namespace vorlane::render
