#include "engine/analysis_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/curve_tables.h"
#include "engine/data_auc_grid.h"
#include "engine/engine_error.h"
#include "engine/k_ellipse.h"
#include "engine/limits.h"
#include "engine/null_distribution.h"
#include "engine/p_value_lattice.h"

namespace tarvek::engine {

namespace {

ResultColumn whole_column(std::string name, std::int64_t v) {
  return {std::move(name), std::vector<std::int64_t>{v}};
}

}  // namespace

std::int64_t progress_steps(int n) {
  const std::int64_t side = static_cast<std::int64_t>(n) + 1;
  return 2 * detail::curve_rows + side * side;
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

namespace {

// Loaded data are shared and never changed, so the same object has the same
// area: a press with an unchanged large file does not integrate its points
// again. The weak reference keeps the object's control block, so no other
// data can come to the same address while it is remembered.
double remembered_data_auc(const SharedUserRocData& data) {
  static std::mutex mutex;
  static std::weak_ptr<const UserRocData> last;
  static double last_area = 0.0;
  {
    std::lock_guard lock(mutex);
    if (!last.expired() && !last.owner_before(data) && !data.owner_before(last)) return last_area;
  }
  const double area = calc_data_auc(*data);
  std::lock_guard lock(mutex);
  last = data;
  last_area = area;
  return area;
}

}  // namespace

RunResults calc_results(const RunInputs& in, const ProgressHook& report_progress) {
  if (in.n < 1 || in.n > max_resolution)
    throw EngineError("The resolution N must be a whole number from 1 to " + std::to_string(max_resolution) +
                      "; got " + std::to_string(in.n) + ".");
  const NullDistribution dist = calc_null_distribution(in.p, in.q);
  const std::int64_t p = in.p, q = in.q;
  // Before any table: a run that cannot finish throws early.
  const std::array<double, 4> kcr = detail::critical_ks(dist);
  // Likewise checked up front so that no progress is reported for a run that fails.
  std::optional<double> area;
  if (in.raw_data && in.raw_data->has_points()) area = remembered_data_auc(in.raw_data);

  RunResults r;
  r.out_CL = detail::make_out_CL(kcr, p, q, report_progress);
  const int helpers = detail::lattice_helpers(in.n, in.max_lattice_helpers);
  r.out_field = detail::make_out_field(dist, in.n, report_progress, {helpers, nullptr});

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

  r.out_k_F1H1 = detail::make_out_k_F1H1(k, p, q, report_progress);

  if (area) {
    r.area = area;
    // Looked up at the grid AUC the area is within rounding of (exact regime).
    r.PVAUC_file = calc_data_p_value(dist, *area, in.raw_data->x.size());
  }
  return r;
}

}  // namespace tarvek::engine
