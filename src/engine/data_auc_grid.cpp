#include "engine/data_auc_grid.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/engine_error.h"

namespace tarvek::engine {

// With u = DBL_EPSILON/2 and every coordinate the rational it stands for
// rounded once (|error| <= u in the unit square): a trapezoid's
// ((y + y')·(x - x'))/2 has y + y' off by at most 4u, x - x' by 2u + u·|d|,
// and the product rounds once more, so each of the points + 1 steps is off
// by at most 4u + 8u·|d| <= 12u, and each of the points + 2 additions to an
// area within [-1, 1] rounds by at most u. The sum is below 14u·(points + 2);
// 16u·(points + 2) leaves a margin for the grid value's own rounding.
double data_auc_rounding(std::size_t points) {
  return 8.0 * (static_cast<double>(points) + 2.0) * DBL_EPSILON;
}

double grid_auc_of_u(const NullDistribution& dist, std::int64_t u) {
  const std::int64_t pq = dist.p * dist.q;
  if (dist.approx_case != 0 || u < 0 || u > pq)
    throw EngineError("A U count of " + std::to_string(u) + " has no grid AUC for P = " + std::to_string(dist.p) +
                      ", Q = " + std::to_string(dist.q) + ".");
  // auc1[i] = 1 - (i - 1)/(P·Q) is the grid AUC of U = P·Q - (i - 1).
  return dist.auc1[static_cast<std::size_t>(pq - u + 1)];
}

double grid_data_auc(const NullDistribution& dist, double area, std::size_t points) {
  if (dist.approx_case != 0 || !std::isfinite(area)) return area;
  const double dpq = static_cast<double>(dist.p * dist.q);
  const double tolerance = data_auc_rounding(points);
  // Beyond a quarter step two grid values could claim the area.
  if (tolerance >= 0.25 / dpq) return area;
  const double u = std::nearbyint(area * dpq);
  if (u < 0 || u > dpq) return area;
  if (std::abs(area - (u / dpq)) > tolerance) return area;
  return grid_auc_of_u(dist, static_cast<std::int64_t>(u));
}

double calc_data_p_value(const NullDistribution& dist, double area, std::size_t points) {
  return calc_p_value(dist, grid_data_auc(dist, area, points));
}

}  // namespace tarvek::engine
