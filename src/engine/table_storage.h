// Table storage: room for large columns, reserved up front.
// Used by calc_results for the (N + 1)^2 lattice columns and by the data-file
// reader for its two columns.
// Guarantees: capacity for `count` doubles; contents and size untouched.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvek::engine::detail {

// Reserves room for `count` doubles. For large columns on Linux it also asks
// for huge pages and, with `fault_in`, faults the memory in with one call: a
// 1001^2 lattice writes 24 MB, and page faults one by one cost a third of the
// run. Without it, room that is never written costs address space only.
void reserve_column(std::vector<double>& v, std::size_t count, bool fault_in = true);

// The same advice for any block of memory already allocated.
void advise_large_block(void* data, std::size_t bytes, bool fault_in);

}  // namespace tarvek::engine::detail
