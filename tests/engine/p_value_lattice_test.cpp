#include "engine/p_value_lattice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/k_ellipse.h"
#include "engine/lattice_kernel.h"
#include "engine/null_distribution.h"

namespace tarvek::engine::detail {
namespace {

bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Deliberately naive: every point on its own, in row order, one thread.
struct NaiveLattice {
  std::vector<double> x, y, z;
};

NaiveLattice naive_lattice(const NullDistribution& d, int n) {
  NaiveLattice l;
  for (int ix = 0; ix <= n; ++ix)
    for (int iy = 0; iy <= n; ++iy) {
      const double x = static_cast<double>(ix) / n, y = static_cast<double>(iy) / n;
      l.x.push_back(x);
      l.y.push_back(y);
      l.z.push_back(calc_p_value(d, calc_auc(x, y, d.p, d.q)));
    }
  return l;
}

struct Progress {
  std::vector<std::int64_t> steps;
  bool off_thread = false;
  std::function<void(std::int64_t)> hook() {
    return [this, caller = std::this_thread::get_id()](std::int64_t s) {
      if (std::this_thread::get_id() != caller) off_thread = true;
      steps.push_back(s);
    };
  }
};

struct Counts {
  std::int64_t p, q;
};
const Counts exact_counts[] = {{10, 10}, {29, 29}};
const Counts normal_counts[] = {{15, 35}, {1, 39}};  // (1, 39): the capped 1 % level
const int resolutions[] = {1, 2, 3, 7, 64, 99, 100, 101, 999, 1000};

// Runs the lattice with `kernel` and `helpers` and checks it against the
// naive one: x and y always bit for bit, z bit for bit or within `tolerance`,
// and the progress: one report of N + 1 per column, on the calling thread.
std::vector<double> check_lattice(const NullDistribution& dist, int n, const NaiveLattice& naive,
                                  const LatticeKernel& kernel, int helpers, double tolerance) {
  SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(helpers) + " helpers");
  Progress progress;
  const ResultTable t = make_out_field(dist, n, progress.hook(), {helpers, &kernel});
  EXPECT_EQ(t.name, "out_field");
  const auto& x = t.doubles("x");
  const auto& y = t.doubles("y");
  const auto& z = t.doubles("z");
  EXPECT_EQ(x.size(), naive.x.size());
  EXPECT_EQ(y.size(), naive.y.size());
  EXPECT_EQ(z.size(), naive.z.size());
  if (z.size() != naive.z.size()) return z;
  for (std::size_t row = 0; row < z.size(); ++row) {
    if (!same_double(x[row], naive.x[row]) || !same_double(y[row], naive.y[row])) {
      ADD_FAILURE() << "point of row " << row;
      break;
    }
    const bool ok = tolerance == 0 ? same_double(z[row], naive.z[row])
                                   : std::fabs(z[row] - naive.z[row]) <= tolerance;
    if (!ok) {
      ADD_FAILURE() << "z of row " << row << ": " << z[row] << " instead of " << naive.z[row];
      break;
    }
  }
  EXPECT_EQ(progress.steps, std::vector<std::int64_t>(static_cast<std::size_t>(n) + 1, n + 1));
  EXPECT_FALSE(progress.off_thread);
  return z;
}

// Shared columns change nothing: the scalar kernel gives the naive bits on
// several threads, every kernel stays within its tolerance of them, and the
// widest kernel gives the same bits on one thread and on several.
void check_counts(const Counts& c, bool exact) {
  const NullDistribution dist = calc_null_distribution(c.p, c.q);
  for (int n : resolutions) {
    SCOPED_TRACE("P = " + std::to_string(c.p) + ", Q = " + std::to_string(c.q) + ", N = " + std::to_string(n));
    const NaiveLattice naive = naive_lattice(dist, n);
    check_lattice(dist, n, naive, scalar_kernel(), 1, 0);
    for (const LatticeKernel* kernel : supported_kernels()) {
      if (kernel == &scalar_kernel()) continue;
      const double tolerance = exact ? 0 : normal_z_tolerance(dist);
      const std::vector<double> alone = check_lattice(dist, n, naive, *kernel, 0, tolerance);
      if (kernel != &best_kernel()) continue;
      for (int helpers : {1, 3}) {
        const std::vector<double> shared = check_lattice(dist, n, naive, *kernel, helpers, tolerance);
        ASSERT_EQ(shared.size(), alone.size());
        for (std::size_t row = 0; row < alone.size(); ++row)
          ASSERT_TRUE(same_double(shared[row], alone[row])) << kernel->name << ", row " << row;
      }
    }
  }
}

TEST(PValueLattice, ExactCaseIsTheNaiveLatticeBitForBit) {
  for (const Counts& c : exact_counts) check_counts(c, true);
}

TEST(PValueLattice, NormalCaseIsTheNaiveLatticeWithinTheTolerance) {
  for (const Counts& c : normal_counts) check_counts(c, false);
}

// Helpers only for large lattices, and never more than the caller allows.
TEST(PValueLattice, HelpersOnlyForLargeLatticesWithinTheBudget) {
  const struct {
    int n, allowed, helpers;
  } cases[] = {{1, 7, 0}, {100, 7, 0}, {249, 7, 0}, {250, 3, 3}, {1000, 0, 0}, {1000, 1, 1}, {1000, 20, 7}};
  for (const auto& c : cases) EXPECT_EQ(lattice_helpers(c.n, c.allowed), c.helpers) << c.n << ", " << c.allowed;
}

TEST(PValueLattice, ProgressHookMayBeEmpty) {
  const NullDistribution dist = calc_null_distribution(15, 35);
  const ResultTable t = make_out_field(dist, 200, {}, {1, nullptr});
  EXPECT_EQ(t.rows(), 201u * 201u);
}

}  // namespace
}  // namespace tarvek::engine::detail
