// NullDistribution: the AUC of a no-skill prediction for P positives and Q
// negatives, exact (Mann-Whitney U) for small samples, normal otherwise.
// Used by calc_results; guarantees bit-exact critical AUCs and p-values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvek::engine {

// Size of the exact branch's arrays; index 0 is never used. The exact branch
// runs only for P·Q <= 841, whose highest index is P·Q + 2 = 843.
inline constexpr std::size_t exact_table_size = 900;

struct NullDistribution {
  std::int64_t p = 0;
  std::int64_t q = 0;
  int approx_case = 0;  // 0: exact distribution; 1: normal approximation

  // Exact branch only, indices 1 ... P·Q + 1 (cdf to P·Q + 2).
  std::array<std::uint64_t, exact_table_size> freq{};  // freq[i]: orderings with U = i - 1
  std::uint64_t sumAS62 = 0;                           // C(P + Q, P)
  std::array<double, exact_table_size> pdf{};
  std::array<double, exact_table_size> auc1{};  // 1.0 - (i - 1)/(P·Q), strictly falling
  std::array<double, exact_table_size> cdf{};   // cdf[i] = Pr(AUC <= auc1[i]); cdf[1] = 1.0

  double s = 0;  // normal branch: standard deviation of the AUC

  std::array<double, 4> auccr{};  // critical AUC at 10 % (1), 5 % (2), 1 % (3)
};

// True when P and Q are large enough for the normal approximation:
// max(P, Q) >= 30 and P + Q >= 40.
bool uses_normal_approximation(std::int64_t p, std::int64_t q);

// Builds the distribution; throws EngineError unless 1 <= P, Q <= max_count.
NullDistribution calc_null_distribution(std::int64_t p, std::int64_t q);

// Probability that a no-skill AUC exceeds `a` (exact: the smallest grid AUC
// not below `a`). Any double is accepted; NaN gives NaN in both regimes.
double calc_p_value(const NullDistribution& dist, double a);

}  // namespace tarvek::engine
