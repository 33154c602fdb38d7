// Table storage: room for the large columns of one run, reserved up front.
// Used by calc_results for the (N + 1)^2 lattice columns.
// Guarantees: capacity for `count` doubles; contents and size untouched.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvek::engine::detail {

// Reserves room for `count` doubles. For large columns on Linux it also asks
// for huge pages and faults the memory in with one call: a 1001^2 lattice
// writes 24 MB, and page faults one by one cost a third of the run.
void reserve_column(std::vector<double>& v, std::size_t count);

}  // namespace tarvek::engine::detail
