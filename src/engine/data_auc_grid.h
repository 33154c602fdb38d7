// Data AUC grid: in the exact regime, the p-value of a data curve's area is
// looked up at the grid AUC U/(P·Q) that the area is within rounding of.
// Used by calc_results and tarvek-batch. Guarantees: an area that rounding
// alone moved off a grid value is looked up at that value; others unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/null_distribution.h"

namespace tarvek::engine {

// The most that rounding can move the trapezoid area of `points` points of
// the unit square from the area of the exact rationals they stand for:
// 8·(points + 2)·DBL_EPSILON (see data_auc_grid.cpp).
double data_auc_rounding(std::size_t points);

// In the exact regime: the grid AUC auc1[i] = 1 - (i - 1)/(P·Q) nearest to
// `area` when the two lie within data_auc_rounding(points) of each other
// (and that is under a quarter of a grid step); otherwise, and in the normal
// regime, `area` itself. NaN stays NaN.
double grid_data_auc(const NullDistribution& dist, double area, std::size_t points);

// The exact regime's grid AUC of a whole U count, 0 <= u <= P·Q, as
// calc_p_value's table holds it; throws EngineError otherwise or in the
// normal regime.
double grid_auc_of_u(const NullDistribution& dist, std::int64_t u);

// The p-value of a data curve's area: calc_p_value at grid_data_auc.
double calc_data_p_value(const NullDistribution& dist, double area, std::size_t points);

}  // namespace tarvek::engine
