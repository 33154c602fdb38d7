/*
 * Checks that tick labels and PGF output keep the decimal point while printf writes a comma. The
 * fixture holds the comma locale from before SetUp until after the test body, and proves it in
 * force first, as otherwise the checks would pass without testing anything. Exact strings cover
 * known values, patterns a whole sample figure.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "figure/draw.h"
#include "figure/layout.h"
#include "figure/pgf_renderer.h"
#include "sample_figure.h"
#include "support/decimal_comma_locale.h"

namespace tarvek::figure {
namespace {

// Under a decimal-comma LC_NUMERIC, printf would write "0,25" on an axis and
// "6,000000in" into a PGF picture; the figures' own writers must not.
class DecimalComma : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(comma_.active()) << "no decimal-comma locale: " << comma_.why_not()
                                 << "; scripts/setup installs it";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 0.25);
    ASSERT_STREQ(printed, "0,25") << "the locale is not in force";
  }
  tarvek::testing::DecimalCommaLocale comma_;
};

TEST_F(DecimalComma, TickLabelsKeepTheDecimalPoint) {
  struct Row {
    double value;
    int decimals;
    const char* text;
  };
  // -1e-17 rounds to zero at one decimal, where printf would keep the sign and write a minus
  // before the zero.
  const Row rows[] = {
      {0.25, 2, "0.25"}, {-0.5, 1, "-0.5"},  {1000.0, 0, "1000"},
      {-1e-17, 1, "0.0"}, {0.123456789, 6, "0.123457"},
  };
  for (const Row& r : rows) EXPECT_EQ(tick_text(r.value, r.decimals), r.text) << r.value;

  const Layout L = compute_layout(sample::roc_like(10), 600, 600);
  const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  int ticks = 0;
  for (const PlacedText& t : L.texts) {
    if (t.role != TextRole::x_tick_label && t.role != TextRole::y_tick_label) continue;
    ++ticks;
    EXPECT_TRUE(std::regex_match(t.text, number)) << t.text;
  }
  // Without this, a layout with no tick labels would pass the loop unchecked.
  EXPECT_GT(ticks, 0);
}

TEST_F(DecimalComma, PgfLengthsAndColoursKeepTheDecimalPoint) {
  PgfRenderer r(600, 400, 100.0, "f");
  Path p;
  p.move_to({0, 0});
  p.line_to({150, 25});
  // At 100 units to the inch the width 2.5 becomes 0.025in; PGF counts y from the bottom, so 25 in
  // a height of 400 becomes (400 - 25) / 100 = 3.75in.
  r.stroke(p, Pen{Color{0.25, 0.5, 0.75, 1.0}, 2.5, {1.5, 2.5}});
  const std::string pgf = r.finish();
  for (const char* expected : {"\\pgfqpoint{6.000000in}{4.000000in}",
                               "{rgb}{0.250000,0.500000,0.750000}",
                               "\\pgfsetlinewidth{0.025000in}",
                               "\\pgfsetdash{{0.015000in}{0.025000in}}{0in}",
                               "\\pgfpathlineto{\\pgfqpoint{1.500000in}{3.750000in}}"})
    EXPECT_NE(pgf.find(expected), std::string::npos) << expected << " missing in\n" << pgf;

  // The whole sample figure: a comma followed by six digits is a broken number.
  PgfRenderer whole(600, 600, 100.0, "g");
  const Figure f = sample::roc_like(10, true);
  draw_figure(f, compute_layout(f, 600, 600), whole);
  const std::string text = whole.finish();
  std::smatch bad;
  // The colour list 0.250000,0.500000 does not match: one digit and a point follow its comma.
  EXPECT_FALSE(std::regex_search(text, bad, std::regex("[0-9],[0-9]{6}"))) << bad.str();
}

}  // namespace
}  // namespace tarvek::figure
