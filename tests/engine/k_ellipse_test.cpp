/*
 * Checks the geometry of the k-ellipses and the iteration that finds k for a target AUC. The
 * closed formulas are held against each other, against a numerical integral and against pinned
 * values, so an error common to two of them still meets an outside reference. A point gives k, k
 * gives the arc and its end x1, and the arc gives the AUC; the KForAuc tests run that path
 * backwards, starting mostly from critical AUCs. The corner value sqrt(4PQ), where the AUC reaches
 * 1, serves throughout as the upper end of k.
 */
#include "engine/k_ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/engine_error.h"
#include "engine/limits.h"
#include "engine/null_distribution.h"

namespace tarvek::engine {
namespace {

using Counts = std::pair<std::int64_t, std::int64_t>;
// Equal, lopsided and very large pairs. 15 and 35 appear in both orders because P and Q play
// different parts in the formulas, so swapped arguments would show up. The largest pair gives 4PQ
// = 4·10^12, which still fits a 64-bit integer and is exact as a double.
const Counts some_counts[] = {{1, 1}, {10, 10}, {15, 35}, {35, 15}, {1, 39}, {29, 29}, {1000, 7}, {1000000, 1000000}};

std::string name(Counts c) { return "P = " + std::to_string(c.first) + ", Q = " + std::to_string(c.second); }

// Independent reference for AUC(k): the area under the arc clipped at
// y = 1, by composite Simpson's rule from 0 to x1 plus the flat stretch.
double integrated_auc(double k, std::int64_t p, std::int64_t q) {
  // x1 is where the arc reaches y = 1. Integrating only up to there keeps the kink out of
  // Simpson's rule, which needs a smooth integrand.
  const double x1 = calc_x1(k, p, q);
  // Simpson's rule needs an even number of steps; with an odd one the alternating weights would
  // not close at x1.
  const int steps = 20000;
  const double h = x1 / steps;
  double sum = calc_ellipse_y(0, k, p, q) + calc_ellipse_y(x1, k, p, q);
  // Interior points take weight 4 at odd and 2 at even positions; the two ends were added above
  // with weight 1.
  for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4 : 2) * calc_ellipse_y(i * h, k, p, q);
  // From x1 to 1 the clipped curve has height 1, so that stretch contributes its own width.
  return sum * h / 3 + (1 - x1);
}

// Exact equality is intended: on the diagonal k must be 0 and not a tiny remainder, so that the
// AUC is exactly 0.5 for each pair of counts. The arc of k = 0 reaches y = 1 only at x = 1.
TEST(KEllipse, DiagonalHasKZeroAndAucExactlyOneHalf) {
  for (auto c : some_counts)
    for (double x : {0.0, 0.001, 0.1, 1.0 / 3, 0.5, 0.65, 0.999, 1.0}) {
      SCOPED_TRACE(name(c) + ", x = " + std::to_string(x));
      EXPECT_EQ(calc_k(x, x, c.first, c.second), 0.0);
      EXPECT_EQ(calc_auc(x, x, c.first, c.second), 0.5);
    }
  EXPECT_EQ(calc_auc_of_k(0, 15, 35), 0.5);
  EXPECT_EQ(calc_x1(0, 15, 35), 1.0);
}

// The corners (0, 1) and (1, 0) both give k = sqrt(4PQ). For 15 and 35 that is sqrt(2100) =
// 45.8257569495584.
TEST(KEllipse, CornersLieOnTheEllipseOfAucOne) {
  EXPECT_EQ(calc_k(0, 1, 15, 35), 45.8257569495584);
  for (auto c : some_counts) {
    SCOPED_TRACE(name(c));
    const double corner_k = std::sqrt(static_cast<double>(4 * c.first * c.second));
    EXPECT_EQ(calc_k(0, 1, c.first, c.second), corner_k);
    EXPECT_EQ(calc_k(1, 0, c.first, c.second), corner_k);
    // At the corner the arc shrinks to nothing, so x1 is 0 up to about one rounding error. The AUC
    // may likewise miss 1 by a few last bits, except for 15 and 35, where exactly 1 is required
    // below.
    EXPECT_NEAR(calc_x1(corner_k, c.first, c.second), 0.0, 1.2e-16);
    EXPECT_NEAR(calc_auc(0, 1, c.first, c.second), 1.0, 1e-12);
    EXPECT_NEAR(calc_auc(1, 0, c.first, c.second), 1.0, 1e-12);
  }
  EXPECT_EQ(calc_auc(0, 1, 15, 35), 1.0);
}

// Replacing (x, y) by (1 - x, 1 - y) must leave k unchanged, so (0.9, 0.1) and (0.1, 0.9) share an
// ellipse. A point below the diagonal therefore gets the AUC of its mirror image, which is never
// under 0.5.
TEST(KEllipse, PointAndItsMirrorThroughTheCentreShareTheEllipse) {
  EXPECT_NEAR(calc_auc(0.9, 0.1, 15, 35), calc_auc(0.1, 0.9, 15, 35), 1e-15);
  for (auto c : some_counts)
    for (auto [x, y] : {std::pair{0.9, 0.1}, {0.2, 0.7}, {0.65, 0.75}, {0.03, 0.5}}) {
      SCOPED_TRACE(name(c) + ", (" + std::to_string(x) + ", " + std::to_string(y) + ")");
      const double k = calc_k(x, y, c.first, c.second);
      // The tolerance grows with k, which can be as large as 2,000,000 for a million against a
      // million; a fixed bound would be too strict there or too loose near the diagonal.
      EXPECT_NEAR(calc_k(1 - x, 1 - y, c.first, c.second), k, 1e-12 * (1 + k));
      EXPECT_NEAR(calc_auc(1 - x, 1 - y, c.first, c.second), calc_auc(x, y, c.first, c.second), 1e-12);
      EXPECT_GE(calc_auc(x, y, c.first, c.second), 0.5);
    }
}

// Bit-exact values from tests/engine/reference/bit_exact_values.py, an
// independent transcription of every formula in its written grouping (run it
// with python3 to print them; CTest checks them as engine_reference_values).
// A difference in the last bit means an operation was regrouped, contracted
// or reordered.
TEST(KEllipse, FormulasKeepTheirGroupingBitForBit) {
  // Results at fixed inputs: k_default at (0.65, 0.75), k_below at (0.9, 0.1) under the diagonal,
  // and auc at (0.2, 0.7). The fields x1, auc_of_k and ellipse_y all use the same k below, with
  // ellipse_y taken at x = 0.3.
  struct Row {
    std::int64_t p, q;
    double k_default, k_below, x1, auc_of_k, ellipse_y, auc;
  };
  const Row rows[] = {
      {15, 35, 0.48185194213142069, 28.749172176353756, 0.96574881590214789, 0.58428427476278377,
       0.40081091291387289, 0.86890009988934014},
      {1, 39, 0.042995347684257723, 5.1158434546725235, 0.67177127211150656, 0.7531690519967047,
       0.62492034549736641, 0.86556647666433317},
      {1000, 7, 0.37000818903453592, 44.073503057135298, 0.99687021390629138, 0.60268368696007735,
       0.43032380635101092, 0.83927749818808506},
  };
  // A rounded literal rather than r.k_default, so the checks that take k do not depend on the
  // result of calc_k.
  const double k = 0.4818519;
  for (const auto& r : rows) {
    SCOPED_TRACE(name({r.p, r.q}));
    EXPECT_EQ(calc_k(0.65, 0.75, r.p, r.q), r.k_default);
    EXPECT_EQ(calc_k(0.9, 0.1, r.p, r.q), r.k_below);
    EXPECT_EQ(calc_x1(k, r.p, r.q), r.x1);
    EXPECT_EQ(calc_auc_of_k(k, r.p, r.q), r.auc_of_k);
    EXPECT_EQ(calc_ellipse_y(0.3, k, r.p, r.q), r.ellipse_y);
    EXPECT_EQ(calc_auc(0.2, 0.7, r.p, r.q), r.auc);
  }
  // The first three targets are the critical AUCs of 15 against 35 and the last three those of 10
  // against 10. They are written out so that a change in the null distribution cannot move these
  // results.
  EXPECT_EQ(calc_k_for_auc(0.61531009025356675, 15, 35), 0.9022211003804762);
  EXPECT_EQ(calc_k_for_auc(0.64799747772947258, 15, 35), 1.4917060152035058);
  EXPECT_EQ(calc_k_for_auc(0.70931444597838467, 15, 35), 3.043946101667105);
  EXPECT_EQ(calc_k_for_auc(0.6699999999999999, 10, 10), 0.93290765051135183);
  EXPECT_EQ(calc_k_for_auc(0.72, 10, 10), 1.5842420010444831);
  EXPECT_EQ(calc_k_for_auc(0.8, 10, 10), 3.108947767559139);
}

// The same point as k_default above, to seven decimals. The tolerance 5e-8 is half a unit in the
// seventh decimal, so this still passes when only the last bits change.
TEST(KEllipse, DefaultPoint) {
  EXPECT_NEAR(calc_k(0.65, 0.75, 15, 35), 0.4818519, 5e-8);
  EXPECT_NEAR(calc_auc(0.65, 0.75, 15, 35), 0.5842843, 5e-8);
}

TEST(KEllipse, WithEqualCountsTheAucOfAPointDoesNotDependOnTheCount) {
  for (std::int64_t n : {1, 10, 29}) EXPECT_NEAR(calc_auc(0.65, 0.75, n, n), 0.5858604, 5e-8) << n;
}

// Walks k from near the diagonal to near the corner, as shares of sqrt(4PQ), and checks that x1,
// the ordinate, k and the AUC describe one and the same curve.
TEST(KEllipse, ArcFormulasAgreeWithEachOther) {
  for (auto c : some_counts) {
    const auto [p, q] = c;
    const double corner_k = std::sqrt(static_cast<double>(4 * p * q));
    for (double share : {0.001, 0.05, 0.3, 0.7, 0.99}) {
      const double k = share * corner_k;
      SCOPED_TRACE(name(c) + ", k = " + std::to_string(k));
      const double x1 = calc_x1(k, p, q);
      // These are ASSERTs because the checks below need a real arc: with x1 at 0 or 1, either the
      // arc or the flat stretch would vanish.
      ASSERT_GT(x1, 0.0);
      ASSERT_LT(x1, 1.0);
      EXPECT_NEAR(calc_ellipse_y(x1, k, p, q), 1.0, 1e-9);
      // The ordinate is not clipped at y = 1, so a sample beyond x1 must also lead back to the k
      // it came from.
      for (double x : {0.0, 0.2, 0.5, x1 / 2}) {
        const double y = calc_ellipse_y(x, k, p, q);
        EXPECT_NEAR(calc_k(x, y, p, q), k, 1e-8 * (1 + k));
      }
      EXPECT_NEAR(calc_auc_of_k(k, p, q), integrated_auc(k, p, q), 1e-9);
    }
  }
}

// With k = 0 the ellipse collapses to the diagonal, so y equals x. With the k of the first
// critical AUC the ordinate at x = 1 is 1.0106: callers get the raw ellipse and must clip at 1
// themselves.
TEST(KEllipse, EllipseOrdinate) {
  for (double x : {0.0, 0.25, 0.5, 0.9, 1.0}) EXPECT_NEAR(calc_ellipse_y(x, 0, 15, 35), x, 1e-15);
  const double k10 = calc_k_for_auc(calc_null_distribution(15, 35).auccr[1], 15, 35);
  EXPECT_NEAR(calc_ellipse_y(1.0, k10, 15, 35), 1.0106, 5e-5);
}

// Pass counts of the iteration: at least two passes, stopping on a change
// below a thousandth of the previous iterate.
TEST(KForAuc, CriticalTargetsOfSmallAndDefaultCounts) {
  // y0 is the target AUC. A passes value of 0 means the pass count is not checked for that row.
  struct Row {
    std::int64_t p, q;
    double y0, k;
    int passes;
  };
  const auto normal = calc_null_distribution(15, 35);
  const Row rows[] = {
      {10, 10, 0.6699999999999999, 0.932908, 6}, {10, 10, 0.72, 1.584242, 6},
      {10, 10, 0.8, 3.108948, 6},                {15, 35, normal.auccr[1], 0.902221, 0},
      {15, 35, normal.auccr[2], 1.491706, 0},    {15, 35, normal.auccr[3], 3.043946, 0},
      {1, 1, 1.0, 1.99963, 14},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("P = " + std::to_string(r.p) + ", Q = " + std::to_string(r.q) + ", y0 = " + std::to_string(r.y0));
    const auto s = solve_k_for_auc(r.y0, r.p, r.q);
    EXPECT_NEAR(s.k, r.k, 6e-6);
    if (r.passes != 0) {
      EXPECT_EQ(s.passes, r.passes);
    }
    // The short form must return the very k of the full solver, bit for bit.
    EXPECT_EQ(calc_k_for_auc(r.y0, r.p, r.q), s.k);
  }
  // The target 1.0 is approached from below the corner ellipse.
  EXPECT_LT(calc_k_for_auc(1.0, 1, 1), 2.0);
}

// Steps through counts 1, 4, 13, 40 and so on, which mixes exact and normal distributions and very
// lopsided pairs. The bounds guard the speed of convergence, so a change to the start value or the
// stopping rule shows up here.
TEST(KForAuc, CountsUpToAMillionEndWithinTwentyTwoPasses) {
  // Indexed by level 1 to 3 like auccr; entry 0 stays unused.
  int most[4] = {};
  for (std::int64_t p = 1; p <= 1'000'000; p = p * 3 + 1)
    for (std::int64_t q = 1; q <= 1'000'000; q = q * 3 + 1) {
      const auto d = calc_null_distribution(p, q);
      for (int l = 1; l <= 3; ++l) {
        SCOPED_TRACE(name({p, q}) + ", level " + std::to_string(l));
        const auto s = solve_k_for_auc(d.auccr[l], p, q);
        most[l] = std::max(most[l], s.passes);
        EXPECT_LE(s.k, std::sqrt(static_cast<double>(4 * p * q)));
        // The iteration stops on a small relative change of k, not on the AUC itself, so the
        // target is met only approximately.
        EXPECT_NEAR(calc_auc_of_k(s.k, p, q), d.auccr[l], 1e-3);
      }
    }
  EXPECT_LE(most[1], 14);
  EXPECT_LE(most[2], 14);
  EXPECT_LE(most[3], 22);
}

// One half belongs to k = 0 exactly. The solver reports a single pass here, not the two or more of
// an ordinary target.
TEST(KForAuc, TargetOneHalfIsTheDiagonal) {
  const auto s = solve_k_for_auc(0.5, 15, 35);
  EXPECT_EQ(s.k, 0.0);
  EXPECT_EQ(s.passes, 1);
}

TEST(KForAuc, PassLimitIsAnErrorNamingTheTarget) {
  // This target needs six passes, as in the table above. A limit of six must therefore succeed and
  // a limit of five must throw, which fixes the limit as inclusive.
  EXPECT_EQ(detail::newton_k_for_auc(0.72, 10, 10, 6).passes, 6);
  try {
    detail::newton_k_for_auc(0.72, 10, 10, 5);
    FAIL() << "no error";
  } catch (const EngineError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("0.72"), std::string::npos) << what;
    EXPECT_NE(what.find("P = 10 and Q = 10"), std::string::npos) << what;
    EXPECT_NE(what.find("5 passes"), std::string::npos) << what;
  }
}

// An AUC on an ellipse lies between 0.5 and 1, so 0.4, 1.5 and infinity have no k. NaN needs its
// own case because each ordered comparison with it is false, and a plain range test would let it
// through.
TEST(KForAuc, UnreachableTargetsAreErrorsNotHangs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double y0 : {0.4, 1.5, nan, std::numeric_limits<double>::infinity()})
    EXPECT_THROW(calc_k_for_auc(y0, 15, 35), EngineError) << y0;
}

// With one count 1 and the other huge, the capped 1 % target sits where the
// AUC no longer resolves changes of k. Where exactly that starts depends on
// the last bits of atan; at the largest count it has always begun.
TEST(KForAuc, ExtremeCountsEndInAnErrorOrBelowTheCornerEllipse) {
  const std::int64_t q = max_count;
  try {
    calc_k_for_auc(0.99999999999999, 1, q);
    FAIL() << "no error";
  } catch (const EngineError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("0.99999999999999"), std::string::npos) << what;
    EXPECT_NE(what.find("P = 1 and Q = 1000000000"), std::string::npos) << what;
  }
  // For these counts either outcome is accepted, an EngineError or a usable k. What is ruled out
  // is a k of 0 or less, or one beyond the corner, which is about 14142.1 for 50,000,000.
  for (std::int64_t big : {50'000'000, 306'487'273, 459'730'910}) {
    SCOPED_TRACE(big);
    try {
      const double k = calc_k_for_auc(0.99999999999999, 1, big);
      EXPECT_GT(k, 0.0);
      EXPECT_LE(k, std::sqrt(static_cast<double>(4 * big)));
    } catch (const EngineError&) {
    }
  }
}

}  // namespace
}  // namespace tarvek::engine
