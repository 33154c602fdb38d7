/*
 * Finds the k of each critical ellipse and samples ellipse ordinates at x = 0, 0.001 ... 1. The
 * table functions build their Arcs once, then form one Abscissa per row and hand its two derived
 * factors to Arc::y. An Arc and the Abscissa it is given must come from the same Q, because ring
 * already carries that factor. make_out_CL reads kcr at the indices critical_ks fills, 1 ... 3.
 */
#include "engine/curve_tables.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_error.h"
#include "engine/k_ellipse.h"

namespace tarvek::engine::detail {

namespace {

// calc_ellipse_y split where its operands part: the factors that depend on
// k alone are formed once per ellipse, those of x once per row, and every
// operation keeps its place in the grouping, so the ordinates keep their
// bits.
struct Arc {
  Arc(double k, double dp, double dq)
      : k(k), dp(dp), slope(dq / (dq + k)), scale(0.5 / (k + dq)), stretch(k * ((k + dq) + dp)) {}
  double k, dp;
  double slope;    // Q/(Q + k)
  double scale;    // 0.5/(k + Q)
  double stretch;  // k·((k + Q) + P)

  // centred = x - 0.5; ring = (4.0·Q)·(x - x·x)
  double y(double centred, double ring) const {
    // Regrouping would change the rounding. For P = Q = 1 and k = 2, slope is 1/3, scale 1/6 and
    // stretch 8, so x = 0 gives 0.5 − 1/6 + √16/6 = 1.
    return (0.5 + (slope * centred)) + (scale * std::sqrt((stretch * (k + ring)) / dp));
  }
};

struct Abscissa {
  Abscissa(int ix, double dq) : x(static_cast<double>(ix) / 1000.0), centred(x - 0.5), ring((4.0 * dq) * (x - (x * x))) {}
  // x must stay declared first: members initialise in declaration order, and the other two are
  // computed from it.
  double x, centred, ring;
};

}  // namespace

std::array<double, 4> critical_ks(const NullDistribution& dist) {
  static constexpr const char* level_names[] = {"", "10 %", "5 %", "1 %"};
  // Slot 0 stays 0, so that the indices match dist.auccr and level_names.
  std::array<double, 4> kcr{};
  for (int l = 1; l <= 3; ++l) {
    try {
      kcr[l] = calc_k_for_auc(dist.auccr[l], dist.p, dist.q);
    } catch (const EngineError& e) {
      // The first level that fails ends the loop, so a partly filled array is never returned.
      throw EngineError(std::string("The ") + level_names[l] + " critical k-ellipse cannot be computed. " +
                        e.what() + " Counts this unequal are beyond the numerical reach of the analysis; "
                        "please use less extreme values of P and Q.");
    }
  }
  return kcr;
}

ResultTable make_out_CL(const std::array<double, 4>& kcr, std::int64_t p, std::int64_t q,
                        const std::function<void(std::int64_t)>& report) {
  const double dp = static_cast<double>(p), dq = static_cast<double>(q);
  const Arc arcs[] = {{kcr[1], dp, dq}, {kcr[2], dp, dq}, {kcr[3], dp, dq}};
  std::vector<double> xs(curve_rows), y1(curve_rows), y2(curve_rows), y3(curve_rows);
  for (int ix = 0; ix < curve_rows; ++ix) {
    const Abscissa a(ix, dq);
    xs[ix] = a.x;
    y1[ix] = arcs[0].y(a.centred, a.ring);
    y2[ix] = arcs[1].y(a.centred, a.ring);
    y3[ix] = arcs[2].y(a.centred, a.ring);
    // Calling an empty std::function would throw, so a caller may pass none.
    if (report) report(1);
  }
  ResultTable t{"out_CL", {}};
  t.columns.push_back(doubles_column("x1", std::move(xs)));
  t.columns.push_back(doubles_column("y1", std::move(y1)));
  t.columns.push_back(doubles_column("y2", std::move(y2)));
  t.columns.push_back(doubles_column("y3", std::move(y3)));
  return t;
}

ResultTable make_out_k_F1H1(double k, std::int64_t p, std::int64_t q, const std::function<void(std::int64_t)>& report) {
  const double dq = static_cast<double>(q);
  const Arc arc(k, static_cast<double>(p), dq);
  // k is constant along the ellipse, so its column is filled here and not in the loop.
  std::vector<double> xs(curve_rows), ys(curve_rows), ks(curve_rows, k);
  for (int ix = 0; ix < curve_rows; ++ix) {
    const Abscissa a(ix, dq);
    xs[ix] = a.x;
    ys[ix] = arc.y(a.centred, a.ring);
    if (report) report(1);
  }
  ResultTable t{"out_k_F1H1", {}};
  t.columns.push_back(doubles_column("x", std::move(xs)));
  t.columns.push_back(doubles_column("y", std::move(ys)));
  t.columns.push_back(doubles_column("k", std::move(ks)));
  return t;
}

}  // namespace tarvek::engine::detail
