// k-ellipses: the ROC curves of constant AUC centred at (0.5, 0.5), one for
// each k >= 0, through which every point of the ROC square gets an AUC.
// Used by calc_results and the coordinate readout; bit-exact, allocation-free.
#pragma once

#include <cstdint>

namespace tarvek::engine {

// All functions take P, Q >= 1 (within max_count); k >= 0; x, y in [0, 1].

// k of the ellipse through (x, y); 0 on the diagonal, 2·sqrt(P·Q) at (0, 1).
double calc_k(double x, double y, std::int64_t p, std::int64_t q);

// Abscissa where the upper arc reaches y = 1: 1 at k = 0, 0 at 2·sqrt(P·Q).
double calc_x1(double k, std::int64_t p, std::int64_t q);

// AUC of the ellipse k, the arc above x1 counted as y = 1; AUC(0) = 0.5.
double calc_auc_of_k(double k, std::int64_t p, std::int64_t q);

// Ordinate of the upper arc at x; not clipped, so above 1 beyond x1.
double calc_ellipse_y(double x, double k, std::int64_t p, std::int64_t q);

// AUC of the ellipse through (x, y): calc_auc_of_k(calc_k(x, y)).
double calc_auc(double x, double y, std::int64_t p, std::int64_t q);

// Newton's iteration stops with an error after this many passes.
inline constexpr int k_for_auc_pass_limit = 200;

struct KForAuc {
  double k = 0;
  int passes = 0;
};

// The k whose ellipse has the AUC y0 (in [0.5, 1]), with the passes taken.
// Throws EngineError naming y0, P and Q when no result can be reached.
KForAuc solve_k_for_auc(double y0, std::int64_t p, std::int64_t q);

// solve_k_for_auc(y0, p, q).k
double calc_k_for_auc(double y0, std::int64_t p, std::int64_t q);

namespace detail {
// The iteration behind solve_k_for_auc, with its pass limit as a parameter.
KForAuc newton_k_for_auc(double y0, std::int64_t p, std::int64_t q, int pass_limit);
}  // namespace detail

}  // namespace tarvek::engine
