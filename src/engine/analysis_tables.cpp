#include "engine/analysis_tables.h"

#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/engine_error.h"
#include "engine/k_ellipse.h"
#include "engine/limits.h"
#include "engine/null_distribution.h"
#include "engine/table_storage.h"

namespace tarvek::engine {

namespace {

constexpr int curve_rows = 1001;  // rows of out_CL and out_k_F1H1

ResultColumn doubles_column(std::string name, std::vector<double> v) { return {std::move(name), std::move(v)}; }

ResultColumn whole_column(std::string name, std::int64_t v) {
  return {std::move(name), std::vector<std::int64_t>{v}};
}

void report(const ProgressHook& hook, std::int64_t steps) {
  if (hook) hook(steps);
}

std::array<double, 4> critical_ks(const NullDistribution& dist) {
  static constexpr const char* level_names[] = {"", "10 %", "5 %", "1 %"};
  std::array<double, 4> kcr{};
  for (int l = 1; l <= 3; ++l) {
    try {
      kcr[l] = calc_k_for_auc(dist.auccr[l], dist.p, dist.q);
    } catch (const EngineError& e) {
      throw EngineError(std::string("The ") + level_names[l] + " critical k-ellipse cannot be computed. " +
                        e.what() + " Counts this unequal are beyond the numerical reach of the analysis; "
                        "please use less extreme values of P and Q.");
    }
  }
  return kcr;
}

ResultTable make_out_CL(const std::array<double, 4>& kcr, std::int64_t p, std::int64_t q,
                        const ProgressHook& hook) {
  std::vector<double> xs(curve_rows), y1(curve_rows), y2(curve_rows), y3(curve_rows);
  for (int ix = 0; ix < curve_rows; ++ix) {
    const double x = static_cast<double>(ix) / 1000.0;
    xs[ix] = x;
    y1[ix] = calc_ellipse_y(x, kcr[1], p, q);
    y2[ix] = calc_ellipse_y(x, kcr[2], p, q);
    y3[ix] = calc_ellipse_y(x, kcr[3], p, q);
    report(hook, 1);
  }
  ResultTable t{"out_CL", {}};
  t.columns.push_back(doubles_column("x1", std::move(xs)));
  t.columns.push_back(doubles_column("y1", std::move(y1)));
  t.columns.push_back(doubles_column("y2", std::move(y2)));
  t.columns.push_back(doubles_column("y3", std::move(y3)));
  return t;
}

// The lattice is point-symmetric about (0.5, 0.5), and a point and its
// mirror image often get bitwise the same k; z depends on k alone, so the
// mirror's z is reused then. Everything is reserved before the loop:
// nothing is allocated per point.
ResultTable make_out_field(const NullDistribution& dist, int n, const ProgressHook& hook) {
  const std::int64_t p = dist.p, q = dist.q;
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  const std::size_t last = side * side - 1;
  std::vector<double> xs, ys, zs;
  detail::reserve_column(xs, last + 1);
  detail::reserve_column(ys, last + 1);
  detail::reserve_column(zs, last + 1);
  const double dn = static_cast<double>(n);
  std::size_t row = 0;
  for (int ix = 0; ix <= n; ++ix) {
    const double x = static_cast<double>(ix) / dn;
    for (int iy = 0; iy <= n; ++iy, ++row) {
      const double y = static_cast<double>(iy) / dn;
      const double k = calc_k(x, y, p, q);
      const std::size_t mirror = last - row;
      double z;
      if (mirror < row && std::bit_cast<std::uint64_t>(k) ==
                              std::bit_cast<std::uint64_t>(calc_k(xs[mirror], ys[mirror], p, q)))
        z = zs[mirror];
      else
        z = calc_p_value(dist, calc_auc_of_k(k, p, q));  // calc_auc(x, y), bit for bit
      xs.push_back(x);
      ys.push_back(y);
      zs.push_back(z);
    }
    report(hook, n + 1);
  }
  ResultTable t{"out_field", {}};
  t.columns.push_back(doubles_column("x", std::move(xs)));
  t.columns.push_back(doubles_column("y", std::move(ys)));
  t.columns.push_back(doubles_column("z", std::move(zs)));
  return t;
}

ResultTable make_out_k_F1H1(double k, std::int64_t p, std::int64_t q, const ProgressHook& hook) {
  std::vector<double> xs(curve_rows), ys(curve_rows), ks(curve_rows, k);
  for (int ix = 0; ix < curve_rows; ++ix) {
    const double x = static_cast<double>(ix) / 1000.0;
    xs[ix] = x;
    ys[ix] = calc_ellipse_y(x, k, p, q);
    report(hook, 1);
  }
  ResultTable t{"out_k_F1H1", {}};
  t.columns.push_back(doubles_column("x", std::move(xs)));
  t.columns.push_back(doubles_column("y", std::move(ys)));
  t.columns.push_back(doubles_column("k", std::move(ks)));
  return t;
}

}  // namespace

std::int64_t progress_steps(int n) {
  const std::int64_t side = static_cast<std::int64_t>(n) + 1;
  return 2 * curve_rows + side * side;
}

double calc_data_auc(const UserRocData& data) {
  if (data.x.size() != data.y.size())
    throw EngineError("The ROC data have " + std::to_string(data.x.size()) + " false-alarm values but " +
                      std::to_string(data.y.size()) + " hit values; their AUC cannot be computed.");
  double area = 0;
  double xold = 0, yold = 0;
  auto step = [&](double x, double y) {
    area = area + (((y + yold) * (x - xold)) / 2);
    xold = x;
    yold = y;
  };
  // Both ends are added even when the data already hold them: a repeated
  // point adds an empty trapezoid. Points stay in file order, so a step back
  // in x subtracts.
  step(0, 0);
  for (std::size_t i = 0; i < data.x.size(); ++i) step(data.x[i], data.y[i]);
  step(1, 1);
  return area;
}

RunResults calc_results(const RunInputs& in, const ProgressHook& report_progress) {
  if (in.n < 1 || in.n > max_resolution)
    throw EngineError("The resolution N must be a whole number from 1 to " + std::to_string(max_resolution) +
                      "; got " + std::to_string(in.n) + ".");
  const NullDistribution dist = calc_null_distribution(in.p, in.q);
  const std::int64_t p = in.p, q = in.q;
  // Before any table: a run that cannot finish throws early.
  const std::array<double, 4> kcr = critical_ks(dist);
  // Likewise checked up front so that no progress is reported for a run that fails.
  std::optional<double> area;
  if (in.raw_data.has_points()) area = calc_data_auc(in.raw_data);

  RunResults r;
  r.out_CL = make_out_CL(kcr, p, q, report_progress);
  r.out_field = make_out_field(dist, in.n, report_progress);

  r.valys = calc_p_value(dist, in.uauc);
  r.out_p.name = "out_p";
  r.out_p.columns.push_back(doubles_column("p_Value", {r.valys}));
  r.out_p.columns.push_back(doubles_column("UserDefAUC", {in.uauc}));
  r.out_p.columns.push_back(whole_column("p", p));
  r.out_p.columns.push_back(whole_column("q", q));
  r.out_p.columns.push_back(whole_column("ifault", in.ifault));

  const double k = calc_k(in.f1, in.h1, p, q);
  r.mauc = calc_auc_of_k(k, p, q);
  r.mvals = calc_p_value(dist, r.mauc);
  r.out_F1H1.name = "out_F1H1";
  r.out_F1H1.columns.push_back(doubles_column("p_Value", {r.mvals}));
  r.out_F1H1.columns.push_back(doubles_column("F1", {in.f1}));
  r.out_F1H1.columns.push_back(doubles_column("H1", {in.h1}));
  r.out_F1H1.columns.push_back(whole_column("ifault", in.ifault));
  r.out_F1H1.columns.push_back(whole_column("p", p));
  r.out_F1H1.columns.push_back(whole_column("q", q));
  r.out_F1H1.columns.push_back(doubles_column("AUC", {r.mauc}));

  r.out_k_F1H1 = make_out_k_F1H1(k, p, q, report_progress);

  if (area) {
    r.area = area;
    r.PVAUC_file = calc_p_value(dist, *area);
  }
  return r;
}

}  // namespace tarvek::engine
