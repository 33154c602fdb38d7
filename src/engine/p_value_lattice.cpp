#include "engine/p_value_lattice.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/column_workers.h"
#include "engine/table_storage.h"

namespace tarvek::engine::detail {

namespace {

// Below this many points (N = 250) one thread is done before a second one
// pays off: on a busy machine a thread can take milliseconds to be started
// and joined.
constexpr std::size_t threads_from_points = 251 * 251;
constexpr int most_helpers = 7;

// One worker's room for a column, made before the run: nothing is allocated
// per column or per point.
struct ColumnScratch {
  explicit ColumnScratch(std::size_t side) : k(side), mirror_k(side), fresh_row(side), fresh_k(side), fresh_z(side) {}
  std::vector<double> k, mirror_k;  // k of the column and of its mirror column
  std::vector<int> fresh_row;       // rows whose z is computed, not reused
  std::vector<double> fresh_k, fresh_z;
};

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The lattice is point-symmetric about (0.5, 0.5), and a point and its
// mirror image (1 - x, 1 - y) often get bitwise the same k. z depends on k
// alone, so a column whose mirror column is already finished takes z from
// there wherever the k agree bit for bit, and computes the rest.
void fill_column(const KernelConstants& c, const LatticeKernel& kernel, int n, int ix, const ColumnStates& states,
                 double* zs, ColumnScratch& s) {
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  const double dn = static_cast<double>(n);
  double* z = zs + static_cast<std::size_t>(ix) * side;
  kernel.k_column(c, static_cast<double>(ix) / dn, n, s.k.data());
  const int mirror = n - ix;
  if (mirror >= ix || !states.finished(mirror)) {
    kernel.p_values_of_k(c, s.k.data(), z, static_cast<int>(side));
    return;
  }
  kernel.k_column(c, static_cast<double>(mirror) / dn, n, s.mirror_k.data());
  const double* mirror_z = zs + static_cast<std::size_t>(mirror) * side;
  int fresh = 0;
  for (int iy = 0; iy <= n; ++iy) {
    if (same_bits(s.k[iy], s.mirror_k[n - iy])) {
      z[iy] = mirror_z[n - iy];
    } else {
      s.fresh_row[fresh] = iy;
      s.fresh_k[fresh++] = s.k[iy];
    }
  }
  kernel.p_values_of_k(c, s.fresh_k.data(), s.fresh_z.data(), fresh);
  for (int i = 0; i < fresh; ++i) z[s.fresh_row[i]] = s.fresh_z[i];
}

// x and y of every row: row ix·(N + 1) + iy holds (ix/N, iy/N). Every
// column has the same y, and appending a column in bulk is faster than
// appending its values one by one.
void fill_points(int n, std::vector<double>& xs, std::vector<double>& ys) {
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  const double dn = static_cast<double>(n);
  reserve_column(xs, side * side);
  reserve_column(ys, side * side);
  std::vector<double> column_x(side), column_y(side);
  for (int iy = 0; iy <= n; ++iy) column_y[static_cast<std::size_t>(iy)] = static_cast<double>(iy) / dn;
  for (int ix = 0; ix <= n; ++ix) {
    std::fill(column_x.begin(), column_x.end(), static_cast<double>(ix) / dn);
    xs.insert(xs.end(), column_x.begin(), column_x.end());
    ys.insert(ys.end(), column_y.begin(), column_y.end());
  }
}

}  // namespace

int lattice_helpers(int n, int allowed) {
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  if (side * side < threads_from_points) return 0;
  return std::clamp(allowed, 0, most_helpers);
}

ResultTable make_out_field(const NullDistribution& dist, int n, const std::function<void(std::int64_t)>& report,
                           const LatticeOptions& options) {
  const LatticeKernel& kernel = options.kernel ? *options.kernel : best_kernel();
  const KernelConstants c = kernel_constants(dist);
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  std::vector<ColumnScratch> scratch(static_cast<std::size_t>(options.helpers) + 1, ColumnScratch(side));
  std::vector<double> xs, ys, zs;

  // Writing fresh memory can cost as much as the columns' arithmetic: the
  // system clears every page at its first write. So the calling thread
  // makes room for z while the first helper sets out x and y, which no
  // column needs.
  ColumnJobs jobs;
  jobs.prepare = [&] {
    reserve_column(zs, side * side);
    zs.resize(side * side);
  };
  jobs.side_job = [&] { fill_points(n, xs, ys); };
  jobs.work = [&](int worker, int ix, const ColumnStates& states) {
    fill_column(c, kernel, n, ix, states, zs.data(), scratch[static_cast<std::size_t>(worker)]);
  };
  jobs.report = [&](int) {
    if (report) report(n + 1);
  };
  run_columns(n + 1, options.helpers, jobs);

  ResultTable t{"out_field", {}};
  t.columns.push_back(doubles_column("x", std::move(xs)));
  t.columns.push_back(doubles_column("y", std::move(ys)));
  t.columns.push_back(doubles_column("z", std::move(zs)));
  return t;
}

}  // namespace tarvek::engine::detail
