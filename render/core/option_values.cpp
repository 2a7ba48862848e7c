#include "option_values.h"

#include <cmath>
#include <cstdio>

#include "decimal.h"

namespace vorlane::render {

namespace {

// A plain unsigned decimal number (digits only) no greater than max.
std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = uint64_t(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

// The value as text: a text as it stands, a whole number in decimal, a
// fraction in its shortest decimal form.
std::string TextOf(const OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
  const double d = std::get<double>(value);
  if (std::isfinite(d) && d == std::floor(d)) {
    // Whole, but perhaps beyond 64 bits: every digit, with no point (so no
    // locale can change it).
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", d);
    return buffer;
  }
  return ShortDecimal(d);
}

// A whole number from low to high, given as digits, an integer or a whole
// fraction.
std::optional<uint64_t> WholeIn(const OptionValue& value, uint64_t low, uint64_t high) {
  std::optional<uint64_t> n;
  if (const auto* text = std::get_if<std::string>(&value)) {
    n = ParseUnsigned(*text, high);
  } else if (const auto* whole = std::get_if<int64_t>(&value)) {
    if (*whole >= 0) n = uint64_t(*whole);
  } else {
    const double d = std::get<double>(value);
    if (d >= 0 && d <= 1.8e19 && d == std::floor(d)) n = uint64_t(d);
  }
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

// A decimal number from low to high.
std::optional<double> DecimalIn(const OptionValue& value, double low, double high) {
  std::optional<double> d;
  if (const auto* text = std::get_if<std::string>(&value)) {
    d = ParseDecimal(*text);
  } else if (const auto* whole = std::get_if<int64_t>(&value)) {
    d = double(*whole);
  } else {
    d = std::get<double>(value);
  }
  if (!d || !(*d >= low && *d <= high)) return std::nullopt;
  return d;
}

[[noreturn]] void Refuse(std::string_view option, const OptionValue& value, const std::string& what) {
  throw OptionError(option, "'" + TextOf(value) + "' is not " + what);
}

bool EndsInDeg(std::string_view text) { return DegreeNumber(text).has_value(); }

// A number of degrees: the text without its "deg" (or "°").
double Degrees(std::string_view option, const std::string& text) {
  const auto number = DegreeNumber(text);
  const auto degrees = number ? ParseDecimal(*number) : std::nullopt;
  if (!degrees) throw OptionError(option, "'" + text + "' is not a number of degrees (such as 0.25deg)");
  return *degrees;
}


uint64_t WholeOrRefuse(std::string_view option, const OptionValue& value, uint64_t low, uint64_t high,
                       std::string_view of_what) {
  const auto n = WholeIn(value, low, high);
  if (!n) {
    Refuse(option, value,
           "a whole number " + std::string(of_what) + (of_what.empty() ? "" : " ") + "from " + std::to_string(low) +
               " to " + std::to_string(high));
  }
  return *n;
}

}  // namespace vorlane::render
