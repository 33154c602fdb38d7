/*
 * Checks how a colour ramp interpolates between its stops and which stop lists it refuses, and how
 * hex text becomes a colour with channels from 0 to 1. The ramp cases use the sample p-value ramp,
 * with white at 0, green at 0.25 and blue at 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "figure/color_ramp.h"
#include "sample_figure.h"

namespace tarvek::figure {
namespace {

TEST(ColorRamp, PvalueRampIsLinearInRgbAndClampsAtBothEnds) {
  const ColorRamp ramp = sample::pvalue_ramp();
  struct Case {
    const char* why;
    double value;
    Color expected;
  };
  const Color green = Color::from_hex("#00CC00");
  const Color blue = Color::from_hex("#0080FF");
  // For 0.3125 the position is (0.3125 - 0.25) / 0.25 = 1/4, so blue rises from 0 to 0.25 and
  // green moves a quarter of the way from 0.8 to 128/255.
  const Case cases[] = {
      {"first stop", 0.0, colors::white},
      {"below the first stop takes its colour", -3.0, colors::white},
      {"middle stop", 0.25, green},
      {"last stop", 0.5, blue},
      {"above the last stop takes its colour", 0.9, blue},
      {"halfway to green", 0.125, {0.5, (1.0 + 0.8) / 2, 0.5, 1.0}},
      {"a quarter from green to blue", 0.3125, {0.0, 0.8 + (128.0 / 255 - 0.8) / 4, 0.25, 1.0}},
  };
  for (const Case& c : cases) {
    const Color got = ramp.at(c.value);
    EXPECT_NEAR(got.r, c.expected.r, 1e-12) << c.why;
    EXPECT_NEAR(got.g, c.expected.g, 1e-12) << c.why;
    EXPECT_NEAR(got.b, c.expected.b, 1e-12) << c.why;
    EXPECT_NEAR(got.a, c.expected.a, 1e-12) << c.why;
  }
  // NaN compares false with every stop, so clamping cannot place it; the result must be fully
  // transparent.
  EXPECT_EQ(ramp.at(std::numeric_limits<double>::quiet_NaN()).a, 0.0) << "NaN paints nothing";
}

TEST(ColorRamp, RejectsStopsThatDoNotAscend) {
  EXPECT_THROW(ColorRamp(std::vector<ColorRamp::Stop>{}), std::invalid_argument);
  EXPECT_THROW(ColorRamp({{0.5, colors::white}, {0.5, colors::red}}), std::invalid_argument);
  EXPECT_THROW(ColorRamp({{0.5, colors::white}, {0.1, colors::red}}), std::invalid_argument);
  // A single stop has no neighbour to be compared with, so NaN has to be refused on its own
  // account.
  EXPECT_THROW(ColorRamp({{std::nan(""), colors::white}}), std::invalid_argument);
}

TEST(Color, ParsesHexAndRejectsEverythingElse) {
  // Exact comparison works here: CC is 204, and 204/255 is 0.8. Six digits give alpha 1; eight
  // digits carry alpha last.
  EXPECT_EQ(Color::from_hex("#0080FF"), (Color{0.0, 128.0 / 255, 1.0, 1.0}));
  EXPECT_EQ(Color::from_hex("#00cc0080"), (Color{0.0, 0.8, 0.0, 128.0 / 255}));
  for (const char* bad : {"", "0080FF", "#0080F", "#0080FG", "#0080FF8", "red"})
    EXPECT_THROW(Color::from_hex(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace tarvek::figure
