#pragma once
// Decimal numbers as the options take them and as the record files write
// them, the same on every platform and in every locale: the C library's
// conversions follow the process's locale (a decimal comma in a German
// experiment program), and not every standard library has the
// floating-point to_chars and from_chars (the fallback uses the standard
// streams in the classic locale: no system call, so Windows builds it too).
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::render {

// A decimal number: optional sign, digits, optional fraction ("0.25", "-3",
// ".5"); nothing else, no spaces, no exponent. The nearest double, or
// nothing.
std::optional<double> ParseDecimal(std::string_view text);

// The shortest decimal text that reads back to the same double ("0.1",
// "1e+20", "1.5e-07"): the form of the C++ library's to_chars.
std::string ShortDecimal(double value);

// Whether the two above are the standard library's from_chars and to_chars
// (true wherever <charconv> has them for doubles), not the slower fallback.
bool DecimalUsesCharconv();

}  // namespace vorlane::render
