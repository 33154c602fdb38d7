// P-value lattice: the table out_field, the p-value at every point of the
// (N + 1)² lattice over the ROC square, computed column by column.
// Used by calc_results. Guarantees: rows and values as one scalar pass
// would give them, whatever the number of threads; progress reported once
// per column, in column order, on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/lattice_kernel.h"
#include "engine/null_distribution.h"
#include "engine/result_table.h"

namespace tarvek::engine::detail {

struct LatticeOptions {
  int helpers = 0;                         // helper threads besides the caller
  const LatticeKernel* kernel = nullptr;   // nullptr: the best for this processor
};

// Helper threads worth starting for a lattice of resolution n when the
// caller's thread budget allows `allowed` of them: none for small lattices,
// where starting a thread costs more than it saves, and never more than
// `allowed`. The engine never asks for the CPUs itself.
int lattice_helpers(int n, int allowed);

// Columns x, y, z; row ix·(N + 1) + iy holds (ix/N, iy/N) and its p-value.
// report(N + 1) once per column.
ResultTable make_out_field(const NullDistribution& dist, int n, const std::function<void(std::int64_t)>& report,
                           const LatticeOptions& options);

}  // namespace tarvek::engine::detail
