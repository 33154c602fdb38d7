/*
 * Tests reading numbers from text and writing them back. A table fixes which spellings read_number
 * takes, random numerals hold parse_decimal to std::from_chars, and a last table fixes the text
 * that entry_text gives. Where the sign of a zero matters the comparison is by bits, sign bit or
 * text, because == treats both zeros as equal.
 */
#include "analysis/number_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <limits>
#include <optional>
#include <string>

namespace tarvek::analysis {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct ReadCase {
  const char* what;
  std::string text;
  std::optional<double> value;  // nullopt: does not parse; NaN: the value nan
};

// Being out of range is not a failure: 1e999 reads as infinity and 1e-999 as zero. Only malformed
// text gives nullopt, and that includes forms strtod would take, such as 0x1p3 and nan(1).
TEST(ReadNumber, AcceptsDecimalTextAndRejectsEverythingElse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ReadCase cases[] = {
      {"integer", "15", 15},
      {"point zero", "15.0", 15},
      {"exponent", "1.5e1", 15},
      {"capital exponent with sign", "25E-1", 2.5},
      {"leading point", ".5", 0.5},
      {"trailing point", "5.", 5},
      {"minus", "-0.5", -0.5},
      {"plus", "+3", 3},
      {"blanks around", "  0.25\t\n", 0.25},
      {"no-break space around", "\u00a00.25\u3000", 0.25},
      {"inf", "inf", inf},
      {"infinity mixed case", "InFiNiTy", inf},
      {"minus inf", "-Inf", -inf},
      {"plus infinity", "+infinity", inf},
      {"too large", "1e999", inf},
      {"too large negative", "-1e999", -inf},
      {"huge exponent", "1e99999999999999999999999", inf},
      {"too small", "1e-999", 0.0},
      {"too small but many digits before the point", "123456e-400", 0.0},
      {"long zeros before the digit", "0.000000000000000000000000000000000000000000001e-300", 0.0},
      {"nan", "nan", nan},
      {"NaN with sign", "-NaN", nan},
      {"empty", "", std::nullopt},
      {"only blanks", "   ", std::nullopt},
      {"word", "abc", std::nullopt},
      {"decimal comma", "0,5", std::nullopt},
      {"digit separator", "1_000", std::nullopt},
      {"thousands comma", "1,000", std::nullopt},
      {"hexadecimal float", "0x1p3", std::nullopt},
      {"hexadecimal integer", "0x10", std::nullopt},
      {"lone point", ".", std::nullopt},
      {"lone sign", "-", std::nullopt},
      {"double sign", "+-1", std::nullopt},
      {"exponent without digits", "1e", std::nullopt},
      {"exponent without mantissa", "e5", std::nullopt},
      {"blank inside", "1 5", std::nullopt},
      {"trailing text", "15abc", std::nullopt},
      {"nan with payload", "nan(1)", std::nullopt},
      {"infinite abbreviation", "infin", std::nullopt},
      {"two points", "1.2.3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = read_number(c.text);
    // The assertion leaves the test on a mismatch, so past the next line both optionals hold a
    // value and may be dereferenced.
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (!got) continue;
    // NaN is unequal to itself, so EXPECT_EQ would fail on a correct reading.
    if (std::isnan(*c.value)) {
      EXPECT_TRUE(std::isnan(*got));
    } else {
      EXPECT_EQ(*got, *c.value);
    }
  }
}

// Plain numerals take a path of their own; it gives the general parser's
// double bit for bit, checked against std::from_chars on random numerals.
TEST(ReadNumber, PlainNumeralsReadAsTheGeneralParserReadsThem) {
  std::mt19937_64 bits(42);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(bits() % 17);  // past the plain path's 15
    std::string text;
    for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + bits() % 10);
    // The position runs from 0 to the size plus 1, and that last value means no point. For "123",
    // 0 gives ".123", 3 gives "123." and 4 leaves "123".
    const std::size_t point = bits() % (text.size() + 2);
    if (point <= text.size()) text.insert(point, ".");
    if (bits() % 4 == 0) text.insert(0, bits() % 2 ? "-" : "+");
    double want = 0;
    // std::from_chars does not accept a plus sign, so either sign is skipped here and a minus is
    // applied afterwards. Negating the result also turns the 0 of "-0" into -0.0.
    const char* digits_from = text.data() + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    std::from_chars(digits_from, text.data() + text.size(), want);
    if (text[0] == '-') want = -want;
    const auto got = parse_decimal(text);
    ASSERT_TRUE(got.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << text;
  }
  // Signed zeros, a point at either end, and a numeral with far more than 15 digits whose value is
  // only 12.5. The strtod reference reads the point by the numeric locale, so this relies on the C
  // locale being in force.
  for (const char* text : {"-0", "-0.000", "+0.", ".5", "5.", "000000000000000000000012.5"})
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*parse_decimal(text)),
              std::bit_cast<std::uint64_t>(std::strtod(text, nullptr)))
        << text;
}

TEST(ReadNumber, TooSmallKeepsItsSign) {
  // The value is -0.0, which compares equal to 0.0; only the sign bit shows the difference.
  EXPECT_TRUE(std::signbit(*read_number("-1e-999")));
}

TEST(EntryText, ShortestTextWithCapitalisedInfinities) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"}, {0.5, "0.5"}, {0.1235, "0.1235"}, {0.0, "0.0"}, {-0.0, "-0.0"},
      {inf, "Inf"}, {-inf, "-Inf"}, {123.0, "123.0"},
  };
  // Comparing text keeps "-0.0" apart from "0.0".
  for (const auto& c : cases) EXPECT_EQ(entry_text(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tarvek::analysis
