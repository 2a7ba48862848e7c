// Numbers as the options read them and the record files write them. Built
// twice: against the core (the library's from_chars and to_chars wherever
// <charconv> has them) and with the fallback forced, which must write and read
// the very same texts.
#include "decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vorlane::render {
namespace {

TEST(Decimal, UsesTheLibraryWhereItHasIt) {
#if defined(VORLANE_DECIMAL_FALLBACK)
  EXPECT_FALSE(DecimalUsesCharconv());
#elif defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // Seventeen rounds of printing and reading per number otherwise: a pairs
  // file at exact positions cost twenty times its picture.
  EXPECT_TRUE(DecimalUsesCharconv());
#else
  EXPECT_FALSE(DecimalUsesCharconv());
#endif
}

TEST(Decimal, WritesTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},          {0.25, "0.25"},
      {-3, "-3"},            {0, "0"},
      {-0.0, "-0"},          {1e20, "1e+20"},
      {1.5e-7, "1.5e-07"},   {123456.789, "123456.789"},
      {1e15, "1e+15"},       {123456789012.0, "123456789012"},
      {0.001, "0.001"},      {1.0 / 3, "0.3333333333333333"},
      {5e-324, "5e-324"},    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {2.0 / 3 * 1e-5, "6.666666666666667e-06"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortDecimal(c.value), c.text) << c.text;
}

TEST(Decimal, ReadsWhatItWritesToTheBit) {
  // A fixed walk over doubles of many sizes (an LCG over the bit patterns of
  // finite values between 1e-6 and 1e12, written in fixed notation there).
  uint64_t state = 12345;
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double value = static_cast<double>(state >> 11) * 0x1p-53 * 1e6 *
                         ((i % 7 == 0) ? 1e5 : (i % 3 == 0) ? 1e-9 : 1.0);
    const std::string text = ShortDecimal(value);
    if (text.find('e') != std::string::npos) continue;  // options take no exponent
    const std::optional<double> back = ParseDecimal(text);
    ASSERT_TRUE(back.has_value()) << text;
    uint64_t a, b;
    std::memcpy(&a, &value, 8);
    std::memcpy(&b, &*back, 8);
    ASSERT_EQ(a, b) << text;
    ++checked;
  }
  EXPECT_GT(checked, 15000);
}

TEST(Decimal, TakesPlainDecimalsOnly) {
  EXPECT_EQ(ParseDecimal(".5"), 0.5);
  EXPECT_EQ(ParseDecimal("+2"), 2.0);
  EXPECT_EQ(ParseDecimal("-0.25"), -0.25);
  EXPECT_EQ(ParseDecimal("7."), 7.0);
  EXPECT_EQ(ParseDecimal("0.1"), 0.1);
  for (const char* refused : {"", "+", "-", ".", "1e5", " 1", "1 ", "1,5", "0x10", "inf", "nan", "1..2", "--1"}) {
    EXPECT_FALSE(ParseDecimal(refused).has_value()) << '"' << refused << '"';
  }
  // Too large for a double: refused, not infinity.
  EXPECT_FALSE(ParseDecimal("1" + std::string(400, '0')).has_value());
}

TEST(Decimal, IgnoresTheProcessLocale) {
  // A decimal comma where one is installed; the C locale's point otherwise
  // (then this checks only that setting a locale breaks nothing).
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string kept = previous ? previous : "C";
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) break;
  }
  EXPECT_EQ(ShortDecimal(0.25), "0.25");
  EXPECT_EQ(ParseDecimal("0.25"), 0.25);
  EXPECT_FALSE(ParseDecimal("0,25").has_value());
  std::setlocale(LC_ALL, kept.c_str());
}

}  // namespace
}  // namespace vorlane::render
