/*
 * Checks how doubles are turned into text and rounded to a number of decimals, including the
 * extremes of the double range. Expected texts and values are literals, and the last test repeats
 * a few of them under a locale with a decimal comma, where the results must stay the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/number_text.h"
#include "support/decimal_comma_locale.h"

using tarvek::engine::round_decimals;
using tarvek::engine::shortest_text;

// The text keeps a decimal point or an exponent, so 15 becomes 15.0. The rows also bracket the
// switch of notation: 0.0001 and 9999999999999998.0 are written out, while 9.99e-05 and 1e+16 take
// an exponent.
TEST(ShortestText, ReadsBackWithAtLeastOneDecimal) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {0.51, "0.51"},      {1.0, "1.0"},          {0.0, "0.0"},          {15.0, "15.0"},
      {0.0001, "0.0001"},  {9.99e-05, "9.99e-05"}, {2.5e-05, "2.5e-05"},  {1e-05, "1e-05"},
      {1e16, "1e+16"},     {9999999999999998.0, "9999999999999998.0"},    {1.5e300, "1.5e+300"},
      {-0.75, "-0.75"},    {0.1 + 0.2, "0.30000000000000004"},            {1e22, "1e+22"},
      {NAN, "nan"},        {INFINITY, "inf"},     {-INFINITY, "-inf"},
      // The extremes of the buffer-writing core.
      {-0.0, "-0.0"},      {5e-324, "5e-324"},    {1.0 / 3, "0.3333333333333333"},
      {1e15, "1000000000000000.0"},               {123456789012345680.0, "1.2345678901234568e+17"},
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-0.00012345678901234567, "-0.00012345678901234567"},
  };
  for (const auto& r : rows) EXPECT_EQ(shortest_text(r.value), r.text);
}

// Rounding looks at the stored binary value, not at the decimal literal. 0.03125 is 1/32 and so a
// true half, which goes to the even 0.0312; 0.50005 is stored slightly below its half and goes
// down to 0.5. Scaling by 10000 first could round onto a false half.
TEST(RoundDecimals, CorrectlyRoundedFromTheExactBinaryValue) {
  struct Row {
    double value;
    int decimals;
    double rounded;
  };
  const Row rows[] = {
      {0.03125, 4, 0.0312},     // exact half: to the even digit
      {0.03145, 4, 0.0314},     // the double lies just below the half
      {0.50005, 4, 0.5},        {1.00005, 4, 1.0001},    // just below / just above
      {0.49996, 4, 0.5},        {0.00004, 4, 0.0},       {1.00004, 4, 1.0},
      {0.123456, 4, 0.1235},    {3e-17, 16, 0.0},        {2.5e-05, 16, 2.5e-05},
      {-0.00004, 4, -0.0},      {1e300, 4, 1e300},
  };
  for (const auto& r : rows) EXPECT_EQ(round_decimals(r.value, r.decimals), r.rounded) << r.value;
  // NaN is unequal to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(round_decimals(NAN, 4)));
  EXPECT_EQ(round_decimals(-INFINITY, 4), -INFINITY);
}

TEST(NumberText, DoesNotDependOnTheLocale) {
  const tarvek::testing::DecimalCommaLocale comma;
  // An ASSERT, because without such a locale the checks below would pass while proving nothing.
  ASSERT_TRUE(comma.active()) << "no decimal-comma locale: " << comma.why_not() << "; scripts/setup installs it";
  char printed[16];
  // Confirms that the C library itself now prints a comma; only then do the dots expected below
  // show independence from the locale.
  std::snprintf(printed, sizeof printed, "%.2f", 0.25);
  ASSERT_STREQ(printed, "0,25") << "the locale is not in force";
  EXPECT_EQ(round_decimals(0.123456, 4), 0.1235);
  EXPECT_EQ(round_decimals(0.50005, 4), 0.5);
  EXPECT_EQ(shortest_text(0.51), "0.51");
  EXPECT_EQ(shortest_text(2.5e-05), "2.5e-05");
}
