/*
 * Tests the text shown for a pointer position over a run's lattice. A position is taken to the
 * nearest lattice point (i, j), and that point's rates, p-value and AUC are printed in the wording
 * of the view style. The expected text is built with snprintf from the same z field and calc_auc,
 * so a mismatch points to the chosen lattice point or to the formatting. Further tests cover ties,
 * positions outside the unit square, NaN, refused constructor arguments and a decimal-comma
 * locale.
 */
#include "analysis/readout.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/k_ellipse.h"
#include "analysis/run_results.h"
#include "support/decimal_comma_locale.h"

namespace tarvek::analysis {
namespace {

// The reference: the formats as printf writes them in the C locale (the test's own locale).
std::string printf_text(const char* format, double a, double b, double c, double d) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, a, b, c, d);
  return buf;
}

// The uneven spacing around the equals signs matters, as the texts are compared character by
// character.
const char* kEarth = "Hit Rate = %1.4f, False Alarm Rate=%1.4f, p-value=%1.6f, AUC = %1.6f";
const char* kMath = "TP Rate = %1.4f, FP Rate =%1.4f, p-value=%1.6f, AUC = %1.6f";
const char* kMed = "Sensitivity = %1.4f, Specificity=%1.4f, p-value=%1.6f, AUC = %1.6f";

// The text for lattice point (i, j) written out with printf.
std::string expected(const ReadoutLattice& lattice, const std::vector<double>& z, const std::string& view, int i,
                     int j) {
  const int n = lattice.n();
  const double x = static_cast<double>(i) / n, y = static_cast<double>(j) / n;
  // z is x-major with n + 1 values for each i: with n = 100, point (30, 72) is at 30 * 101 + 72 =
  // 3102.
  const double p = z[static_cast<std::size_t>(i * (n + 1) + j)];
  const double auc = engine::calc_auc(x, y, lattice.p(), lattice.q());
  if (view == "earth") return printf_text(kEarth, y, x, p, auc);
  if (view == "math") return printf_text(kMath, y, x, p, auc);
  // Every style other than "earth" and "math" ends here and shows 1 - x, so x = 0.3 is printed as
  // 0.7000.
  return printf_text(kMed, y, 1.0 - x, p, auc);
}

TEST(Readout, NearestLatticePointOfTheDrawnRun) {
  const auto run = testing::computed_run(100);
  const ReadoutLattice lattice(run, 100, 15, 35);
  const std::vector<double>& z = run->out_field.doubles("z");
  // 30.4 steps round to 30 and 71.6 to 72, so the text shows the rates of the lattice point,
  // 0.3000 and 0.7200, not those of the pointer.
  const std::string text = readout_text(lattice, "earth", {0.304, 0.716});
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
  // starts with this prefix.
  EXPECT_EQ(text.rfind("Hit Rate = 0.7200, False Alarm Rate=0.3000, p-value=", 0), 0u) << text;
  EXPECT_EQ(text, expected(lattice, z, "earth", 30, 72));
  EXPECT_EQ(lattice.p_value(30, 72), z[30 * 101 + 72]);
}

TEST(Readout, TextsPerViewStyleAndPointerPosition) {
  struct Case {
    const char* name;
    const char* view;
    figure::Point at;
    // The lattice point the position should read, with each index held within 0 to 100.
    int i, j;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Style names are matched with their case, so "Math" is an unknown style. 0.3049 and 0.7149 are
  // 30.49 and 71.49 steps and round down to 30 and 71.
  const Case cases[] = {
      {"earth", "earth", {0.304, 0.716}, 30, 72},
      {"math", "math", {0.304, 0.716}, 30, 72},
      {"med shows 1 - x as the specificity", "med", {0.304, 0.716}, 30, 72},
      {"unknown style reads as med", "Math", {0.304, 0.716}, 30, 72},
      {"just below half-way reads the lower point", "earth", {0.3049, 0.7149}, 30, 71},
      {"right of the square reads the last column", "earth", {1.3, 0.5}, 100, 50},
      {"above the square reads the last row", "math", {0.5, 1.2}, 50, 100},
      {"less than half a step left reads column 0", "earth", {-0.004, 0.5}, 0, 50},
      {"far left of the square reads column 0", "med", {-0.3, 0.5}, 0, 50},
      {"far below the square reads row 0", "earth", {0.5, -0.2}, 50, 0},
      {"corners", "earth", {0.0, 1.0}, 0, 100},
      {"far outside on every side stays in the lattice", "earth", {-1e300, inf}, 0, 100},
      {"not a number reads index 0", "earth", {std::nan(""), 1e300}, 0, 100},
  };
  const auto run = testing::computed_run(100);
  const ReadoutLattice lattice(run, 100, 15, 35);
  const std::vector<double>& z = run->out_field.doubles("z");
  for (const Case& c : cases)
    EXPECT_EQ(readout_text(lattice, c.view, c.at), expected(lattice, z, c.view, c.i, c.j)) << c.name;
  // The expected text computes 1 - x itself; this line checks the specificity against a literal
  // instead.
  EXPECT_NE(readout_text(lattice, "med", {0.304, 0.716}).find("Specificity=0.7000"), std::string::npos);
}

// On a lattice of quarters every half-way point is exact in binary.
TEST(Readout, ExactlyHalfWayTakesTheUpperPoint) {
  // Four steps a side make 5 * 5 = 25 lattice points.
  const auto run = testing::bare_lattice(4, std::vector<double>(25, 0.25));
  const ReadoutLattice lattice(run, 4, 3, 5);
  // Halves round up, then the index is clamped: 0.125 is 0.5 steps and gives 1, 0.375 is 1.5 and
  // gives 2. At -0.125 the -0.5 steps round up to 0, while the value just below it would round to
  // -1 and is held at 0. 1.125 is 4.5 steps, past the last index 4.
  const struct {
    double v;
    int index;
  } cases[] = {{0.125, 1}, {0.1249, 0}, {0.375, 2}, {0.875, 4}, {-0.125, 0},
               {-0.12500000000000003, 0}, {1.125, 4}, {0.0, 0}, {1.0, 4}};
  for (const auto& c : cases) EXPECT_EQ(lattice.index(c.v), c.index) << c.v;
}

TEST(Readout, NotANumberPValueReadsNan) {
  std::vector<double> z(4, 0.5);
  // With n = 1 the order is (0, 0), (0, 1), (1, 0), (1, 1), so z[1] is read at {0, 1} and z[2] at
  // {1, 0}.
  z[1] = std::numeric_limits<double>::quiet_NaN();
  // Some printf implementations write a negative NaN as "-nan"; the readout must give "nan" for
  // both signs.
  z[2] = -std::numeric_limits<double>::quiet_NaN();
  const ReadoutLattice lattice(testing::bare_lattice(1, z), 1, 15, 35);
  EXPECT_NE(readout_text(lattice, "earth", {0.0, 1.0}).find(", p-value=nan, AUC = "), std::string::npos);
  EXPECT_NE(readout_text(lattice, "earth", {1.0, 0.0}).find(", p-value=nan, AUC = "), std::string::npos);
}

// The lattice keeps its own N, P and Q: values stored by a later refused
// press cannot reach it, and no pointer position reads outside it.
TEST(Readout, KeepsTheRunsLatticeAndCounts) {
  const auto run = testing::computed_run(4, 15, 35);
  const ReadoutLattice lattice(run, 4, 15, 35);
  const std::vector<double>& z = run->out_field.doubles("z");
  EXPECT_EQ(lattice.n(), 4);
  EXPECT_EQ(lattice.p(), 15);
  EXPECT_EQ(lattice.q(), 35);
  // The outermost values times 4 do not fit a 32-bit int, so converting them without clamping
  // first would be undefined.
  for (double v : {-1e9, -0.2, 0.3, 0.99, 1.7, 1e9}) {
    EXPECT_GE(lattice.index(v), 0);
    EXPECT_LE(lattice.index(v), 4);
  }
  EXPECT_EQ(readout_text(lattice, "earth", {5.0, 5.0}), expected(lattice, z, "earth", 4, 4));
}

// A lattice of n = 4 goes with 25 values; n = 5 would need 36 and n = 3 only 16, so both are
// refused, as are a null run, zero steps and counts that are not positive.
TEST(Readout, RefusesALatticeThatDoesNotMatchItsRun) {
  const auto run = testing::computed_run(4);
  EXPECT_THROW(ReadoutLattice(nullptr, 4, 15, 35), std::invalid_argument);
  EXPECT_THROW(ReadoutLattice(run, 0, 15, 35), std::invalid_argument);
  EXPECT_THROW(ReadoutLattice(run, 5, 15, 35), std::invalid_argument);
  EXPECT_THROW(ReadoutLattice(run, 3, 15, 35), std::invalid_argument);
  EXPECT_THROW(ReadoutLattice(run, 4, 0, 35), std::invalid_argument);
  EXPECT_THROW(ReadoutLattice(run, 4, 15, -1), std::invalid_argument);
}

// A decimal-comma locale must not change a character of the readout.
TEST(Readout, TextDoesNotDependOnTheNumericLocale) {
  const auto run = testing::computed_run(100);
  const ReadoutLattice lattice(run, 100, 15, 35);
  const std::string in_c = readout_text(lattice, "earth", {0.304, 0.716});
  // Declared outside the block so that the text outlives the locale object and is compared after
  // it is gone.
  std::string under_de;
  {
    const tarvek::testing::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no decimal-comma locale: " << comma.why_not() << "; scripts/setup installs it";
    // Without this probe the test could pass under a locale that changes nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale should write a decimal comma";
    under_de = readout_text(lattice, "earth", {0.304, 0.716});
  }
  EXPECT_EQ(under_de, in_c);
}

}  // namespace
}  // namespace tarvek::analysis
