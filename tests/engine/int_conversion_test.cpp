/*
 * Checks the text-to-integer parsing against a table: TryStrToInt must return the listed value or
 * nothing for each text, and StrToInt must fail with a message that quotes the whole text. The
 * table fixes the accepted forms: leading spaces only, an optional sign, leading zeros, or a
 * hexadecimal prefix.
 */
#include "int_conversion.h"

#include <gtest/gtest.h>

#include <optional>

#include "failure.h"

namespace vorlane {
namespace {

// An empty value means TryStrToInt must reject the text.
struct Case {
  const char* text;
  std::optional<int32_t> value;
};

class IntConversion : public ::testing::TestWithParam<Case> {};

TEST_P(IntConversion, AcceptsExactlyTheDocumentedForms) {
  const Case& c = GetParam();
  EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

// Decimal text must fit a signed 32-bit value, so "2147483648" fails. Hexadecimal takes up to 32
// bits and reads them as signed, so "$FFFFFFFF" gives -1, and a sign before any hex prefix is
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, IntConversion,
    ::testing::Values(Case{" 12", 12}, Case{"   7", 7}, Case{"12 ", std::nullopt}, Case{"\t12", std::nullopt},
                      Case{"+7", 7}, Case{"-7", -7}, Case{"007", 7}, Case{"-0", 0}, Case{"0", 0}, Case{"$1F", 31},
                      Case{"$1f", 31}, Case{"x10", 16}, Case{"X10", 16}, Case{"0x10", 16}, Case{"0X10", 16},
                      Case{"-$10", std::nullopt}, Case{"+$10", std::nullopt}, Case{"-0x10", std::nullopt},
                      Case{"$-10", std::nullopt}, Case{"2147483647", 2147483647}, Case{"2147483648", std::nullopt},
                      Case{"-2147483648", INT32_MIN}, Case{"-2147483649", std::nullopt},
                      Case{"000000000002147483647", 2147483647}, Case{"99999999999999999999", std::nullopt},
                      Case{"", std::nullopt}, Case{"   ", std::nullopt}, Case{"+", std::nullopt},
                      Case{"-", std::nullopt}, Case{"$", std::nullopt}, Case{"0x", std::nullopt},
                      Case{"x", std::nullopt}, Case{"- 5", std::nullopt}, Case{"$FFFFFFFF", -1},
                      Case{"$80000000", INT32_MIN}, Case{"$7FFFFFFF", 2147483647}, Case{"$000000000FFFFFFFF", -1},
                      Case{"$100000000", std::nullopt}, Case{"$1G", std::nullopt}, Case{"00x10", std::nullopt},
                      Case{"1e3", std::nullopt}, Case{"1.0", std::nullopt}, Case{"１２", std::nullopt},
                      Case{"12\n", std::nullopt}, Case{"abc", std::nullopt}));

// Even for empty text, the message repeats the text whole between single quotes.
TEST(IntConversionMessage, CarriesTheWholeText) {
  try {
    StrToInt(" 12 ab");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "' 12 ab' は数値ではありません");
  }
  try {
    StrToInt("");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "'' は数値ではありません");
  }
}

}  // namespace
}  // namespace vorlane
