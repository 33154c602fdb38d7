// DeLong's AUCs and covariance by their definition, for the tests: every
// (event, non-event) pair's ψ summed one by one (O(P·Q)) in long double.
// Used by the engine's DeLong tests and by tarvek-batch's comparison tests.
// Guarantees: auc[r] is the mean ψ of curve r; s[r][t] is S10/m + S01/n of
// the components, with divisors m − 1 and n − 1.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvek::testing {

struct DelongDefinition {
  std::vector<long double> auc;
  std::vector<std::vector<long double>> s;  // k × k
};

// events[r] and non_events[r]: curve r's scores of the same m events and n
// non-events, in the same order for every curve.
inline DelongDefinition delong_definition(const std::vector<std::vector<double>>& events,
                                          const std::vector<std::vector<double>>& non_events) {
  using LD = long double;
  const std::size_t k = events.size(), m = events[0].size(), n = non_events[0].size();
  std::vector<std::vector<LD>> v10(k, std::vector<LD>(m)), v01(k, std::vector<LD>(n));
  DelongDefinition d;
  for (std::size_t r = 0; r < k; ++r) {
    LD total = 0;
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const double x = events[r][i], y = non_events[r][j];
        const LD psi = x > y ? 1.0L : x == y ? 0.5L : 0.0L;
        v10[r][i] += psi / n;
        v01[r][j] += psi / m;
        total += psi;
      }
    d.auc.push_back(total / (LD(m) * n));
  }
  d.s.assign(k, std::vector<LD>(k));
  for (std::size_t r = 0; r < k; ++r)
    for (std::size_t t = 0; t < k; ++t) {
      LD s10 = 0, s01 = 0;
      for (std::size_t i = 0; i < m; ++i) s10 += (v10[r][i] - d.auc[r]) * (v10[t][i] - d.auc[t]);
      for (std::size_t j = 0; j < n; ++j) s01 += (v01[r][j] - d.auc[r]) * (v01[t][j] - d.auc[t]);
      d.s[r][t] = s10 / (m - 1) / m + s01 / (n - 1) / n;
    }
  return d;
}

}  // namespace tarvek::testing
