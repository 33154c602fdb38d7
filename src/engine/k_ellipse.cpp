#include "engine/k_ellipse.h"

#include <cmath>
#include <string>

#include "engine/engine_error.h"
#include "engine/number_text.h"

namespace tarvek::engine {

// Each formula keeps the grouping of the analysis, one rounding per
// operation: the lattice, the readout and the saved tables must agree bit
// for bit. Whole numbers become doubles where they meet one; P·Q and 4·P·Q
// are formed as whole numbers first.

double calc_k(double x, double y, std::int64_t p, std::int64_t q) {
  const double dp = static_cast<double>(p);
  const double dq = static_cast<double>(q);
  const double four_pq = static_cast<double>(4 * p * q);
  const double xv = x - 0.5;
  const double yv = y - 0.5;
  const double a = (2 * ((dp * (yv * yv)) + (dq * (xv * xv)))) - (0.5 * static_cast<double>(p + q));
  const double d = xv - yv;
  return a + std::sqrt((a * a) + (four_pq * (d * d)));
}

double calc_x1(double k, std::int64_t p, std::int64_t q) {
  const double dp = static_cast<double>(p);
  const double dq = static_cast<double>(q);
  const double pq = static_cast<double>(p * q);
  return 0.5 + ((pq - (k * std::sqrt(dq * ((k + dq) + dp)))) / ((2.0 * dq) * (dp + k)));
}

double calc_auc_of_k(double k, std::int64_t p, std::int64_t q) {
  const double dp = static_cast<double>(p);
  const double dq = static_cast<double>(q);
  const double four_q = static_cast<double>(4 * q);
  const double sqrt_q = std::sqrt(dq);
  const double x1 = calc_x1(k, p, q);
  const double r = std::sqrt(k + (four_q * (x1 - (x1 * x1))));
  const double r0 = std::sqrt(k);
  const double t2 = (2 * x1) - 1;

  const double t = (1 - (x1 / 2)) + ((((dq / (dq + k)) * (x1 - 1)) * x1) / 2);
  const double f = std::sqrt((k * ((k + dq) + dp)) / dp) / (2 * (k + dq));
  // At k = 0 both divisors are 0: the quotients are +inf and atan gives pi/2.
  const double b1 = ((k + dq) * std::atan((sqrt_q * t2) / r)) / (4 * sqrt_q);
  const double b2 = (t2 * r) / 4;
  const double b3 = ((k + dq) * std::atan(sqrt_q / r0)) / (4 * sqrt_q);
  const double b4 = r0 / 4;
  return t + (f * (((b1 + b2) + b3) + b4));
}

double calc_ellipse_y(double x, double k, std::int64_t p, std::int64_t q) {
  const double dp = static_cast<double>(p);
  const double dq = static_cast<double>(q);
  const double root = std::sqrt(((k * ((k + dq) + dp)) * (k + ((4.0 * dq) * (x - (x * x))))) / dp);
  return (0.5 + ((dq / (dq + k)) * (x - 0.5))) + ((0.5 / (k + dq)) * root);
}

double calc_auc(double x, double y, std::int64_t p, std::int64_t q) {
  return calc_auc_of_k(calc_k(x, y, p, q), p, q);
}

namespace {

[[noreturn]] void fail(double y0, std::int64_t p, std::int64_t q, const std::string& why) {
  throw EngineError("No k-ellipse with the AUC " + shortest_text(y0) + " can be computed for P = " +
                    std::to_string(p) + " and Q = " + std::to_string(q) + ": " + why + ".");
}

}  // namespace

namespace detail {

KForAuc newton_k_for_auc(double y0, std::int64_t p, std::int64_t q, int pass_limit) {
  // Newton's iteration with a forward-difference slope of step 0.001.
  double know = 0.0;
  for (int pass = 1; pass <= pass_limit; ++pass) {
    const double kold = know;
    const double aucold = calc_auc_of_k(kold, p, q);
    const double auc = calc_auc_of_k(kold + 0.001, p, q);
    const double dauc = (auc - aucold) / 0.001;
    // AUC(k) rises strictly up to the corner ellipse; a slope that is not
    // positive means rounding noise has swamped the AUC (or the iterate has
    // passed the corner), and a Newton step from it would be meaningless.
    if (!(dauc > 0)) fail(y0, p, q, "the AUC no longer rises measurably with k");
    know = kold - ((aucold - y0) / dauc);
    if (!std::isfinite(know) || know < 0) fail(y0, p, q, "the iteration left the valid range");
    // A fixed point ends the iteration too; the relative test alone would
    // never stop at k = 0 (the target 0.5).
    if (std::fabs(know - kold) < 0.001 * kold || know == kold) {
      // No AUC up to 1 lies beyond the ellipse through the corners; ending
      // there means noise has steered the iteration.
      if (know > std::sqrt(static_cast<double>(4 * p * q)))
        fail(y0, p, q, "the iteration ran past the ellipse through the corners");
      return {know, pass};
    }
  }
  fail(y0, p, q, "the iteration did not settle within " + std::to_string(pass_limit) + " passes");
}

}  // namespace detail

KForAuc solve_k_for_auc(double y0, std::int64_t p, std::int64_t q) {
  return detail::newton_k_for_auc(y0, p, q, k_for_auc_pass_limit);
}

double calc_k_for_auc(double y0, std::int64_t p, std::int64_t q) { return solve_k_for_auc(y0, p, q).k; }

}  // namespace tarvek::engine
