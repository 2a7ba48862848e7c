#pragma once
// The grammar of option values, whichever front end gives them: a value as
// text, a whole number in a range, a decimal number in a range, degrees, one
// of a few names. Each refuses with an OptionError naming the option.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "options.h"

namespace vorlane::render {

// The value as text: a text as it stands, a whole number in decimal, a
// fraction in its shortest decimal form.
std::string TextOf(const OptionValue& value);

// A whole number from low to high, given as digits, an integer or a whole
// fraction.
std::optional<uint64_t> WholeIn(const OptionValue& value, uint64_t low, uint64_t high);

// A decimal number from low to high.
std::optional<double> DecimalIn(const OptionValue& value, double low, double high);

// Throws OptionError: "'<value>' is not <what>".
[[noreturn]] void Refuse(std::string_view option, const OptionValue& value, const std::string& what);

// A whole number from low to high, or Refuse: "'<value>' is not a whole
// number <of what >from low to high".
uint64_t WholeOrRefuse(std::string_view option, const OptionValue& value, uint64_t low, uint64_t high,
                       std::string_view of_what = "");

// Whether a text ends in "deg", and its number of degrees (without it).
bool EndsInDeg(std::string_view text);
double Degrees(std::string_view option, const std::string& text);

// One of a few names.
template <typename T, size_t N>
T Named(std::string_view option, const OptionValue& value, const std::array<std::pair<std::string_view, T>, N>& names) {
  const std::string text = TextOf(value);
  std::string list;
  for (size_t k = 0; k < N; ++k) {
    if (names[k].first == text) return names[k].second;
    list += (k == 0 ? "" : k + 1 == N ? " or " : ", ") + std::string(names[k].first);
  }
  Refuse(option, value, list);
}


}  // namespace vorlane::render
