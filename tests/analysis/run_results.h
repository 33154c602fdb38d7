// Run results for the plots tests: computed by the engine, or a bare lattice of chosen p-values.
// Used by the figure, pixel and readout tests.
// Guarantees: a bare lattice has out_field rows in x-major order and empty curve tables.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/analysis_tables.h"

namespace tarvek::analysis::testing {

inline std::shared_ptr<const engine::RunResults> computed_run(int n, std::int64_t p = 15, std::int64_t q = 35,
                                                              double f1 = 0.65, double h1 = 0.75) {
  engine::RunInputs in;
  in.p = p;
  in.q = q;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = f1;
  in.h1 = h1;
  return std::make_shared<const engine::RunResults>(engine::calc_results(in, {}));
}

// The lattice of resolution n with p-value z[i * (n + 1) + j] at (i/n, j/n); no curves.
inline std::shared_ptr<const engine::RunResults> bare_lattice(int n, std::vector<double> z) {
  engine::RunResults r;
  std::vector<double> x, y;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      x.push_back(static_cast<double>(i) / n);
      y.push_back(static_cast<double>(j) / n);
    }
  r.out_field = {"out_field", {{"x", std::move(x)}, {"y", std::move(y)}, {"z", std::move(z)}}};
  r.out_CL = {"out_CL", {{"x1", std::vector<double>{}}, {"y1", std::vector<double>{}},
                         {"y2", std::vector<double>{}}, {"y3", std::vector<double>{}}}};
  r.out_k_F1H1 = {"out_k_F1H1", {{"x", std::vector<double>{}}, {"y", std::vector<double>{}},
                                 {"k", std::vector<double>{}}}};
  return std::make_shared<const engine::RunResults>(std::move(r));
}

}  // namespace tarvek::analysis::testing
