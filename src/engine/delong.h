// DeLong covariance: the AUCs of k scores over the same cases and the covariance of their
// estimates from the U statistic's structural components. Used by auc_tests and tarvek-batch's
// comparison of curves. Guarantees: the components are counted in whole numbers and every
// variance and covariance is carried as an exact integer form until one final division.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace tarvek::engine {

__extension__ using Int128 = __int128;

// The most cases one comparison takes: the components are 32-bit counts and
// the integer forms must not overflow 128 bits.
inline constexpr std::size_t max_compared_cases = (std::size_t{1} << 31) - 1;

class DelongError : public std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The scores of one curve: events (the cases with the event) and
// non-events, each in case order, the same order for every curve compared.
struct ScoreColumns {
  std::span<const double> events;
  std::span<const double> non_events;
};

// For k curves over m events and n non-events. With ψ(x, y) = 1 when
// x > y, 1/2 when x = y and 0 otherwise, event i's component is
// V10_i = mean over j of ψ(x_i, y_j) and non-event j's is V01_j = mean over
// i of ψ(x_i, y_j); the AUC is their common mean. In whole numbers:
// c_i = 2·n·V10_i and e_j = 2·m·V01_j.
struct DelongCovariance {
  std::int64_t m = 0, n = 0;           // events, non-events
  std::size_t k = 0;                   // curves
  std::vector<std::uint64_t> c_sum;    // Σ_i c_i per curve (= 2·m·n·AUC)
  // k × k, row-major: m·Σ c_r c_s − Σ c_r · Σ c_s over the events and
  // n·Σ e_r e_s − Σ e_r · Σ e_s over the non-events.
  std::vector<Int128> event_form, none_form;

  double auc(std::size_t r) const;
  // DeLong's covariance S10/m + S01/n, S10 and S01 the sample covariances
  // (divisors m − 1 and n − 1) of the event and non-event components.
  // The covariance of Σ_r u_r · AUC_r and Σ_r v_r · AUC_r (u = v: the
  // variance). Exact up to the last division while each weight vector has at
  // most two entries of ±1 (every test here); NaN when m or n is below 2.
  long double contrast_covariance(std::span<const int> u, std::span<const int> v) const;
  long double covariance(std::size_t r, std::size_t s) const;
  // Σ_r w_r · Σ c_r, exact: the contrast of the AUCs times 2·m·n.
  Int128 contrast_sum(std::span<const int> weights) const;
};

// The components of every curve by one sort of each score (O(N log N)):
// walking the pooled scores in order, a tie group's events see 2·(the
// non-events below) + (the non-events in the group), its non-events
// 2·(the events above) + (the events in the group). Throws DelongError when
// the curves differ in their counts, a class is empty, there are more than
// max_compared_cases cases or a score is NaN.
DelongCovariance delong_covariance(std::span<const ScoreColumns> curves);

}  // namespace tarvek::engine
