/*
 * Checks the tables, p-values and areas that calc_results makes from one set of inputs. Most tests
 * build their inputs with the same helper, run the whole calculation and compare its tables with
 * the single-value functions, such as calc_p_value and calc_ellipse_y, called directly for the
 * same counts. Where the two must agree exactly, the bits are compared; elsewhere a tolerance is
 * given. P = Q = 10 stands for the exact null distribution and P = 15, Q = 35 for the normal
 * approximation, so many tests run both. The rest cover progress reports, helper threads, the
 * remembered data area and runs that must fail.
 */
#include "engine/analysis_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine_error.h"
#include "engine/k_ellipse.h"
#include "engine/lattice_kernel.h"
#include "engine/limits.h"
#include "engine/null_distribution.h"

namespace tarvek::engine {
namespace {

// NaN is unequal even to itself, so results are tested with std::isnan or same_double, not with
// EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The fixed AUC 0.51 and point (0.65, 0.75) are part of later expectations: the figures in
// DefaultInputs and the calc_k(0.65, 0.75, ...) calls hold only for them.
RunInputs inputs(std::int64_t p, std::int64_t q, int n) {
  RunInputs in;
  in.p = p;
  in.q = q;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  return in;
}

// Runs without a progress callback, for the tests that look at results only.
RunResults run(const RunInputs& in) { return calc_results(in, {}); }

// Stricter than == for zeros, since it tells 0.0 from -0.0, and usable for NaN, which matches
// itself when the bits agree.
bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(CalcResults, TablesHaveTheirNamesColumnsAndTypes) {
  struct Expected {
    // A pointer to member lets one loop check every table of the same RunResults.
    const ResultTable RunResults::*table;
    const char* name;
    std::vector<std::pair<const char*, bool>> columns;  // name, holds doubles
    std::size_t rows;
  };
  // The curve tables have 1001 rows, x from 0 to 1 in steps of 0.001, whatever N is. The lattice
  // has (N + 1)² rows, here 8·8 for N = 7. Column order is checked as well as the names.
  const Expected expected[] = {
      {&RunResults::out_CL, "out_CL", {{"x1", true}, {"y1", true}, {"y2", true}, {"y3", true}}, 1001},
      {&RunResults::out_field, "out_field", {{"x", true}, {"y", true}, {"z", true}}, 8 * 8},
      {&RunResults::out_p,
       "out_p",
       {{"p_Value", true}, {"UserDefAUC", true}, {"p", false}, {"q", false}, {"ifault", false}},
       1},
      {&RunResults::out_F1H1,
       "out_F1H1",
       {{"p_Value", true}, {"F1", true}, {"H1", true}, {"ifault", false}, {"p", false}, {"q", false}, {"AUC", true}},
       1},
      {&RunResults::out_k_F1H1, "out_k_F1H1", {{"x", true}, {"y", true}, {"k", true}}, 1001},
  };
  const RunResults r = run(inputs(15, 35, 7));
  for (const auto& e : expected) {
    const ResultTable& t = r.*e.table;
    SCOPED_TRACE(e.name);
    EXPECT_EQ(t.name, e.name);
    ASSERT_EQ(t.columns.size(), e.columns.size());
    for (std::size_t c = 0; c < e.columns.size(); ++c) {
      EXPECT_EQ(t.columns[c].name, e.columns[c].first);
      EXPECT_EQ(std::holds_alternative<std::vector<double>>(t.columns[c].values), e.columns[c].second);
      EXPECT_EQ(t.columns[c].size(), e.rows);
    }
    EXPECT_EQ(t.rows(), e.rows);
  }
  // Asking for a whole-number column as doubles throws just as an unknown name does; there is no
  // silent conversion.
  EXPECT_THROW(r.out_p.doubles("p"), std::out_of_range);
  EXPECT_THROW(r.out_p.doubles("nothing"), std::out_of_range);
  EXPECT_EQ(ResultTable{}.rows(), 0u);
}

// The lattice may be shared with helper threads (N = 1000), but every
// report comes from the calling thread, in the same runs as on one thread.
TEST(CalcResults, ProgressIsReportedInThreeRunsOfFixedStepsOnTheCallingThread) {
  for (int n : {1, 7, 100, 1000}) {
    SCOPED_TRACE(n);
    // The callback appends without a lock, which is sound only because the reports come from the
    // calling thread, as off_thread verifies.
    std::vector<std::int64_t> calls;
    bool off_thread = false;
    const auto caller = std::this_thread::get_id();
    calc_results(inputs(15, 35, n), [&](std::int64_t steps) {
      calls.push_back(steps);
      if (std::this_thread::get_id() != caller) off_thread = true;
    });
    // One step for each of the 1001 critical-curve rows, then N + 1 reports of N + 1 steps for the
    // lattice, then 1001 single steps again. For N = 7 that is 1001 + 64 + 1001 = 2066.
    std::vector<std::int64_t> expected(1001, 1);
    expected.insert(expected.end(), static_cast<std::size_t>(n) + 1, n + 1);
    expected.insert(expected.end(), 1001, 1);
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(off_thread);
    std::int64_t total = 0;
    for (auto s : calls) total += s;
    EXPECT_EQ(total, progress_steps(n));
    EXPECT_EQ(progress_steps(n), 2002 + (n + 1) * (n + 1));
  }
}

// Linux lists one entry per live thread of the process in this folder.
int threads_of_this_process() {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A caller that runs analyses side by side keeps each on its own thread;
// the lattice is the same bit for bit.
TEST(CalcResults, HelperThreadsCanBeCappedWithoutChangingTheLattice) {
  RunInputs in = inputs(15, 35, 300);
  // An upper limit on helpers, not a demand for three; the test asserts nothing about how many
  // this run starts.
  in.max_lattice_helpers = 3;
  const RunResults free_run = run(in);
  in.max_lattice_helpers = 0;
  // Counted after the first run and just before the capped one, so threads that already exist are
  // not mistaken for lattice helpers.
  const int before = threads_of_this_process();
  int most = 0;
  // The thread count is sampled at every progress report, and those are made while the calculation
  // is under way.
  const RunResults capped = calc_results(in, [&](std::int64_t) { most = std::max(most, threads_of_this_process()); });
  EXPECT_EQ(most, before);
  EXPECT_TRUE(capped.out_field.doubles("z") == free_run.out_field.doubles("z"));
  EXPECT_TRUE(capped.out_field.doubles("x") == free_run.out_field.doubles("x"));
}

// The curve tables form the factors of each ellipse once; every ordinate
// must still be calc_ellipse_y's, bit for bit.
TEST(CalcResults, CurveTablesAreCalcEllipseYBitForBit) {
  const std::pair<std::int64_t, std::int64_t> counts[] = {{15, 35}, {10, 10}, {1, 39}, {1000, 7}, {1, 1}};
  for (auto [p, q] : counts) {
    SCOPED_TRACE(std::to_string(p) + ", " + std::to_string(q));
    // N = 1 keeps the lattice to four points; the curves do not depend on N.
    const auto r = run(inputs(p, q, 1));
    const auto dist = calc_null_distribution(p, q);
    const double k = calc_k(0.65, 0.75, p, q);
    for (int ix = 0; ix <= 1000; ++ix) {
      const double x = ix / 1000.0;
      // Each x must be the single division ix / 1000, not a sum of steps, whose rounding would
      // drift and change the ordinates.
      ASSERT_EQ(r.out_CL.doubles("x1")[ix], x);
      // Columns y1 to y3 belong to auccr[1] to auccr[3], so index and column name share the same
      // number.
      for (int l = 1; l <= 3; ++l) {
        const double y = r.out_CL.doubles("y" + std::to_string(l))[ix];
        ASSERT_TRUE(same_double(y, calc_ellipse_y(x, calc_k_for_auc(dist.auccr[l], p, q), p, q))) << ix << ", " << l;
      }
      ASSERT_TRUE(same_double(r.out_k_F1H1.doubles("y")[ix], calc_ellipse_y(x, k, p, q))) << ix;
    }
  }
}

TEST(CalcResults, SmallestLatticeHasFourCornersInOrder) {
  // The third value is the expected p-value at the two corners off the diagonal, (0, 1) and (1,
  // 0).
  for (auto [p, q, corner_z] : {std::tuple{10, 10, 0.0}, {15, 35, 1.37e-8}}) {
    SCOPED_TRACE(std::to_string(p) + ", " + std::to_string(q));
    const auto r = run(inputs(p, q, 1));
    const auto& t = r.out_field;
    // x is the outer loop and y the inner one, so the rows are (0, 0), (0, 1), (1, 0), (1, 1).
    EXPECT_EQ(t.doubles("x"), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(t.doubles("y"), (std::vector<double>{0, 1, 0, 1}));
    const auto& z = t.doubles("z");
    const auto dist = calc_null_distribution(p, q);
    // The corners (0, 0) and (1, 1) lie on the diagonal, where the AUC is 0.5.
    EXPECT_EQ(z[0], calc_p_value(dist, 0.5));
    EXPECT_EQ(z[3], calc_p_value(dist, 0.5));
    EXPECT_NEAR(z[1], corner_z, 5e-11);
    EXPECT_NEAR(z[2], corner_z, 5e-11);
  }
}

// Every z of the lattice is the readout's p-value at that point: bit for
// bit with the exact distribution, within the vector kernels' tolerance
// with the normal approximation. The lattice also reuses the z of a
// point's mirror image when both share the same k bit for bit.
TEST(CalcResults, LatticeIsThePValueOfCalcAuc) {
  // The cases mix both regimes, very unequal counts, and odd and even N; only an even N has a
  // lattice point at the centre (0.5, 0.5).
  const std::tuple<int, int, int> cases[] = {{15, 35, 100}, {10, 10, 37}, {1, 39, 64}, {1000, 7, 9}, {3, 3, 2}, {29, 29, 150}};
  for (auto [p, q, n] : cases) {
    SCOPED_TRACE(std::to_string(p) + ", " + std::to_string(q) + ", N = " + std::to_string(n));
    const auto r = run(inputs(p, q, n));
    const auto dist = calc_null_distribution(p, q);
    // A tolerance of 0 marks the exact distribution and selects the comparison by bits below.
    const double tolerance = dist.approx_case == 1 ? detail::normal_z_tolerance(dist) : 0;
    const auto& xs = r.out_field.doubles("x");
    const auto& ys = r.out_field.doubles("y");
    const auto& zs = r.out_field.doubles("z");
    ASSERT_EQ(zs.size(), static_cast<std::size_t>((n + 1) * (n + 1)));
    // Follows the table order, row = ix·(N + 1) + iy. The mirror point (N - ix, N - iy) is
    // therefore the same distance from the end: for N = 2, (0, 1) is row 1 and (2, 1) is row 7 = 8
    // - 1.
    std::size_t row = 0;
    for (int ix = 0; ix <= n; ++ix)
      for (int iy = 0; iy <= n; ++iy, ++row) {
        const double x = static_cast<double>(ix) / n, y = static_cast<double>(iy) / n;
        ASSERT_EQ(xs[row], x);
        ASSERT_EQ(ys[row], y);
        const double readout = calc_p_value(dist, calc_auc(x, y, p, q));
        if (tolerance == 0)
          ASSERT_TRUE(same_double(zs[row], readout)) << ix << ", " << iy;
        else
          ASSERT_NEAR(zs[row], readout, tolerance) << ix << ", " << iy;
        // Mirror symmetry through the centre, up to rounding.
        ASSERT_NEAR(zs[row], zs[zs.size() - 1 - row], 1e-9) << ix << ", " << iy;
      }
  }
}

TEST(CalcResults, DefaultInputs) {
  RunInputs in = inputs(15, 35, 100);
  // A value other than zero shows that ifault reaches out_p.
  in.ifault = 1;
  const auto r = run(in);
  // 101 values of x times 101 of y.
  EXPECT_EQ(r.out_field.rows(), 10201u);
  // The three figures are known to seven decimals, so the tolerance is half a unit of the last
  // one.
  EXPECT_NEAR(r.valys, 0.4557512, 5e-8);
  EXPECT_NEAR(r.mauc, 0.5842843, 5e-8);
  EXPECT_NEAR(r.mvals, 0.1744391, 5e-8);
  EXPECT_FALSE(r.area.has_value());
  EXPECT_FALSE(r.PVAUC_file.has_value());

  // The tables must hold the very doubles of the result fields, not values calculated a second
  // time with other rounding.
  EXPECT_EQ(r.out_p.doubles("p_Value"), std::vector<double>{r.valys});
  EXPECT_EQ(r.out_p.doubles("UserDefAUC"), std::vector<double>{0.51});
  EXPECT_EQ(r.out_p.whole_numbers("p"), std::vector<std::int64_t>{15});
  EXPECT_EQ(r.out_p.whole_numbers("q"), std::vector<std::int64_t>{35});
  EXPECT_EQ(r.out_p.whole_numbers("ifault"), std::vector<std::int64_t>{1});
  EXPECT_EQ(r.out_F1H1.doubles("p_Value"), std::vector<double>{r.mvals});
  EXPECT_EQ(r.out_F1H1.doubles("F1"), std::vector<double>{0.65});
  EXPECT_EQ(r.out_F1H1.doubles("H1"), std::vector<double>{0.75});
  EXPECT_EQ(r.out_F1H1.doubles("AUC"), std::vector<double>{r.mauc});

  const double k = calc_k(0.65, 0.75, 15, 35);
  const auto& ks = r.out_k_F1H1.doubles("k");
  // k belongs to the ellipse as a whole, so each of the 1001 rows repeats it.
  for (double v : ks) ASSERT_EQ(v, k);
  const auto& x = r.out_k_F1H1.doubles("x");
  const auto& y = r.out_k_F1H1.doubles("y");
  for (int i = 0; i <= 1000; ++i) {
    ASSERT_EQ(x[i], i / 1000.0);
    ASSERT_EQ(y[i], calc_ellipse_y(i / 1000.0, k, 15, 35));
  }
}

TEST(CalcResults, CriticalEllipsesEndAboveOneAtTheRightEdge) {
  const auto r = run(inputs(15, 35, 1));
  const auto& cl = r.out_CL;
  EXPECT_EQ(cl.doubles("x1")[1000], 1.0);
  EXPECT_EQ(cl.doubles("x1")[250], 0.25);
  // The ordinates pass 1 and must not be clipped to the unit square in the table.
  EXPECT_NEAR(cl.doubles("y1")[1000], 1.0106, 5e-5);
  EXPECT_NEAR(cl.doubles("y2")[1000], 1.0174, 5e-5);
  EXPECT_NEAR(cl.doubles("y3")[1000], 1.0352, 5e-5);
  // Higher significance, farther from the diagonal.
  for (int i = 1; i < 1000; ++i) {
    ASSERT_LT(cl.doubles("y1")[i], cl.doubles("y2")[i]);
    ASSERT_LT(cl.doubles("y2")[i], cl.doubles("y3")[i]);
  }
}

TEST(CalcResults, PointOnTheDiagonalGivesTheDiagonalEllipse) {
  RunInputs in = inputs(15, 35, 4);
  // Hit rate and false-alarm rate are equal, so the point says no more than chance: AUC and
  // p-value are exactly 0.5 and k is exactly 0.
  in.f1 = in.h1 = 0.4;
  const auto r = run(in);
  EXPECT_EQ(r.mauc, 0.5);
  EXPECT_EQ(r.mvals, 0.5);
  const auto& x = r.out_k_F1H1.doubles("x");
  const auto& y = r.out_k_F1H1.doubles("y");
  for (int i = 0; i <= 1000; ++i) ASSERT_NEAR(y[i], x[i], 1e-15);
  for (double k : r.out_k_F1H1.doubles("k")) ASSERT_EQ(k, 0.0);
}

TEST(DataAuc, TrapezoidsFromOriginToTopCornerInFileOrder) {
  struct Row {
    const char* proves;
    std::vector<double> x, y;
    double area;
    bool exact;
  };
  // The origin and (1, 1) are joined on. The step back runs (0, 0), (0.5, 0.2), (0.1, 0.9), (1,
  // 1): 0.05 - 0.22 + 0.855 = 0.685. Sorting by x would change that. Points already at the ends
  // only add steps of zero width, so the fourth row gives the same area.
  const Row rows[] = {
      {"no points: the diagonal", {}, {}, 0.5, true},
      {"two points", {0.2, 0.5}, {0.6, 0.9}, 0.76, false},
      {"a step back counts negatively", {0.5, 0.1}, {0.2, 0.9}, 0.6849999999999999, true},
      {"ends already present add nothing", {0.0, 0.5, 0.1, 1.0}, {0.0, 0.2, 0.9, 1.0}, 0.6849999999999999, true},
      {"all at the bottom right", {1.0}, {0.0}, 0.0, true},
      {"through the top left corner", {0.0}, {1.0}, 1.0, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.proves);
    const double area = calc_data_auc(UserRocData::points(r.x, r.y));
    if (r.exact)
      EXPECT_EQ(area, r.area);
    else
      EXPECT_NEAR(area, r.area, 1e-15);
  }
  // A missing value makes the whole area NaN instead of being skipped, while lists of unequal
  // length are an error.
  EXPECT_TRUE(std::isnan(calc_data_auc(UserRocData::points({0.2, nan}, {0.6, 0.9}))));
  EXPECT_THROW(calc_data_auc(UserRocData::points({0.2, 0.3}, {0.6})), EngineError);
}

// A run with the same shared data takes the area of the run before; any
// other data, even equal numbers in a new object or a new object where an
// old one was, is integrated anew. The areas are the trapezoids written out.
TEST(DataAuc, TheAreaOfTheSameDataIsRememberedAndNoOtherData) {
  // (0,0) (0.2,0.6) (0.5,0.9) (1,1): 0.2*0.3 + 0.3*0.75 + 0.5*0.95
  const double area_a = 0.2 * 0.3 + 0.3 * 0.75 + 0.5 * 0.95;
  // (0,0) (0.5,0.5) (1,1): 0.5*0.25 + 0.5*0.75
  const double area_b = 0.5 * 0.25 + 0.5 * 0.75;
  // Kept alive through the whole test, so later runs can pass the same object again.
  const SharedUserRocData a = share(UserRocData::points({0.2, 0.5}, {0.6, 0.9}));
  auto area_of = [](const SharedUserRocData& data) {
    RunInputs in = inputs(10, 10, 2);
    in.raw_data = data;
    return run(in).area.value();
  };
  // The first call integrates and the second repeats the same object; both must give 0.76.
  EXPECT_NEAR(area_of(a), area_a, 1e-15);
  EXPECT_NEAR(area_of(a), area_a, 1e-15);
  // Each temporary is released before the next is made, so a new object may get the old address.
  // Remembering by bare address could then return 0.76 for data whose area is 0.5; the rounds give
  // that several chances to happen.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(area_of(share(UserRocData::points({0.5}, {0.5}))), area_b, 1e-15);  // gone after each run
    EXPECT_NEAR(area_of(share(*a)), area_a, 1e-15);
  }
  EXPECT_NEAR(area_of(a), area_a, 1e-15);
}

TEST(DataAuc, AreaAndItsPValueComeOnlyWithPoints) {
  // Data that was never given and data that failed to load both leave the two optionals empty,
  // rather than 0 or NaN.
  for (const auto& data : {UserRocData::none(), UserRocData::failed()}) {
    RunInputs in = inputs(10, 10, 2);
    in.raw_data = share(data);
    const auto r = run(in);
    EXPECT_FALSE(r.area.has_value());
    EXPECT_FALSE(r.PVAUC_file.has_value());
  }
  struct Row {
    const char* proves;
    std::int64_t p, q;
    std::vector<double> x, y;
  };
  const Row rows[] = {
      {"exact, ordinary curve", 10, 10, {0.2, 0.5}, {0.6, 0.9}},
      {"exact, area 1 above the grid", 10, 10, {0.0}, {1.0}},
      {"exact, area 0", 10, 10, {1.0}, {0.0}},
      {"exact, missing value", 10, 10, {0.2, nan}, {0.6, 0.9}},
      {"normal, ordinary curve", 15, 35, {0.2, 0.5}, {0.6, 0.9}},
      {"normal, missing value", 15, 35, {nan}, {0.6}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    RunInputs in = inputs(row.p, row.q, 2);
    in.raw_data = share(UserRocData::points(row.x, row.y));
    const auto r = run(in);
    // Asserted, not expected, because the lines below read through the optionals.
    ASSERT_TRUE(r.area.has_value());
    ASSERT_TRUE(r.PVAUC_file.has_value());
    // Compared by bits because the rows with a missing value give NaN on both sides.
    EXPECT_TRUE(same_double(*r.area, calc_data_auc(*in.raw_data)));
    EXPECT_TRUE(same_double(*r.PVAUC_file, calc_p_value(calc_null_distribution(row.p, row.q), *r.area)));
  }
  // The named values behind those rows.
  const auto exact = calc_null_distribution(10, 10);
  EXPECT_EQ(calc_p_value(exact, 1.0), 0.0);
  // With 10·10 pairs, U takes the 101 values from 0 to 100.
  EXPECT_EQ(calc_p_value(exact, 0.0), 1 - exact.cdf[101]);
  EXPECT_TRUE(std::isnan(calc_p_value(exact, nan)));
  EXPECT_TRUE(std::isnan(calc_p_value(calc_null_distribution(15, 35), nan)));
}

// An AUC that is not a number has no p-value in either regime, in every
// table that carries one.
TEST(CalcResults, ANanAucHasANanPValueEverywhere) {
  // The first pair uses the exact distribution, the second the normal approximation.
  for (auto [p, q] : {std::pair<std::int64_t, std::int64_t>{10, 10}, {15, 35}}) {
    SCOPED_TRACE("P = " + std::to_string(p) + ", Q = " + std::to_string(q));
    RunInputs in = inputs(p, q, 2);
    in.raw_data = share(UserRocData::points({0.2, nan}, {0.6, 0.9}));
    const auto with_data = run(in);
    ASSERT_TRUE(with_data.PVAUC_file.has_value());
    EXPECT_TRUE(std::isnan(*with_data.PVAUC_file));

    in = inputs(p, q, 2);
    in.uauc = nan;
    const auto user_auc = run(in);
    EXPECT_TRUE(std::isnan(user_auc.valys));
    EXPECT_TRUE(std::isnan(user_auc.out_p.doubles("p_Value")[0]));

    in = inputs(p, q, 2);
    in.f1 = nan;
    const auto point = run(in);
    EXPECT_TRUE(std::isnan(point.mauc));
    EXPECT_TRUE(std::isnan(point.mvals));
    EXPECT_TRUE(std::isnan(point.out_F1H1.doubles("p_Value")[0]));
    // The lattice takes its points from its own grid, so a NaN in F1 must not spread to it.
    for (double z : point.out_field.doubles("z")) ASSERT_FALSE(std::isnan(z));
  }
}

TEST(CalcResults, InputsOutOfRangeAreErrors) {
  // N must lie between 1 and max_resolution; both sides of that range are tried.
  for (int n : {0, -1, max_resolution + 1}) EXPECT_THROW(run(inputs(15, 35, n)), EngineError) << n;
  EXPECT_THROW(run(inputs(0, 35, 10)), EngineError);
  EXPECT_THROW(run(inputs(15, max_count + 1, 10)), EngineError);
  RunInputs ragged = inputs(15, 35, 10);
  // Two x values against one y: the error of calc_data_auc must also come out of a full run.
  ragged.raw_data = share(UserRocData::points({0.1, 0.2}, {0.3}));
  EXPECT_THROW(run(ragged), EngineError);
}

TEST(CalcResults, RunThatCannotFinishReportsNothingAndLeavesTheLastResults) {
  RunResults last = run(inputs(15, 35, 10));
  const auto last_z = last.out_field.doubles("z");
  std::int64_t steps = 0;
  try {
    // The right side throws before the assignment happens, so last keeps its tables as long as
    // calc_results writes only to its own result.
    last = calc_results(inputs(1, max_count, 10), [&](std::int64_t s) { steps += s; });
    FAIL() << "no error";
  } catch (const EngineError& e) {
    const std::string what = e.what();
    // The message has to name the significance level that cannot be reached and the counts that
    // cause it.
    EXPECT_NE(what.find("1 %"), std::string::npos) << what;
    EXPECT_NE(what.find("P = 1 and Q = 1000000000"), std::string::npos) << what;
  }
  // The error must come before the first progress report, or a progress display would advance for
  // a run that gives nothing.
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(last.out_field.doubles("z"), last_z);
  EXPECT_EQ(last.out_p.whole_numbers("q"), std::vector<std::int64_t>{35});
}

TEST(CalcResults, LargestCountsStillRun) {
  // P·Q is 10^18, which still fits in 64 bits, but a further factor such as P + Q + 1 would
  // overflow whole-number arithmetic. N = 2 keeps the check to nine points.
  const auto r = run(inputs(max_count, max_count, 2));
  for (double z : r.out_field.doubles("z")) EXPECT_TRUE(std::isfinite(z));
  EXPECT_EQ(r.out_p.whole_numbers("p"), std::vector<std::int64_t>{max_count});
}

}  // namespace
}  // namespace tarvek::engine
