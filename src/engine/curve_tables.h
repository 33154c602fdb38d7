// Curve tables: the k of the three critical ellipses, and the 1001-row
// tables of ordinates along them (out_CL) and along the ellipse through
// (F1, H1) (out_k_F1H1). Used by calc_results.
// Guarantees: every ordinate is bit for bit calc_ellipse_y's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/null_distribution.h"
#include "engine/result_table.h"

namespace tarvek::engine::detail {

inline constexpr int curve_rows = 1001;

// kcr[1 ... 3]: the k of the 10 %, 5 % and 1 % ellipses. Throws EngineError
// naming the level when one cannot be computed.
std::array<double, 4> critical_ks(const NullDistribution& dist);

// Columns x1, y1, y2, y3; report(1) once per row.
ResultTable make_out_CL(const std::array<double, 4>& kcr, std::int64_t p, std::int64_t q,
                        const std::function<void(std::int64_t)>& report);

// Columns x, y, k; report(1) once per row.
ResultTable make_out_k_F1H1(double k, std::int64_t p, std::int64_t q, const std::function<void(std::int64_t)>& report);

}  // namespace tarvek::engine::detail
