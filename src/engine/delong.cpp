/*
 * Turns the scores of several curves into AUCs and their covariances by counting, with integers up
 * to the final conversion. delong_covariance checks the input, then components sorts each curve's
 * pooled scores and writes one count per case into a shared matrix, a row per case and a column
 * per curve. integer_form reduces the event rows and the non-event rows separately to sums and k ×
 * k forms. The members of DelongCovariance only read those results, and weighted combines a form
 * with two weight vectors.
 */
#include "engine/delong.h"

#include <boost/sort/spreadsort/integer_sort.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace tarvek::engine {

namespace {

// A component is below 2^32, so its square needs 64 bits and a sum of squares over up to 2^31
// cases needs more.
__extension__ using UInt128 = unsigned __int128;

struct Keyed {
  std::uint64_t key;    // the score's bits, ordered as the scores (ordered_bits)
  std::uint32_t index;  // events first (0 ... m − 1), then the non-events
};

// An unsigned key whose order is the order of the finite doubles, so that
// the radix passes do unsigned arithmetic only (the library's sort of
// doubles subtracts signed keys that can overflow). + 0.0 makes −0 a plain
// 0: equal scores get equal keys.
std::uint64_t ordered_bits(double v) {
  // Negative doubles grow in magnitude as their bits grow, so they are inverted, which also clears
  // the top bit; the others get the top bit set and sort above them. −2, −1 and 1 become
  // 0x3FFF..., 0x400F... and 0xBFF0....
  const auto bits = std::bit_cast<std::uint64_t>(v + 0.0);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The radix passes read the key through this shift and small ranges are sorted with ScoreLess, so
// both must describe the same order.
struct ScoreBits {
  std::uint64_t operator()(const Keyed& k, unsigned offset) const { return k.key >> offset; }
};

struct ScoreLess {
  bool operator()(const Keyed& a, const Keyed& b) const { return a.key < b.key; }
};

// keys must already hold m + n entries. It is refilled for each curve because sorting scrambles
// it.
void fill_keys(const ScoreColumns& c, std::vector<Keyed>& keys) {
  std::uint32_t i = 0;
  for (double v : c.events) keys[i] = {ordered_bits(v), i}, ++i;
  for (double v : c.non_events) keys[i] = {ordered_bits(v), i}, ++i;
}

// One curve's components into column `r` of `comp` (k per case): the pooled
// scores sorted once, then each tie group counted.
void components(const ScoreColumns& c, std::vector<Keyed>& keys, std::size_t r, std::size_t k,
                std::vector<std::uint32_t>& comp) {
  const auto m = static_cast<std::uint32_t>(c.events.size());
  fill_keys(c, keys);
  boost::sort::spreadsort::integer_sort(keys.begin(), keys.end(), ScoreBits{}, ScoreLess{});
  // Both counts cover scores strictly below the current tie group, so they are advanced only after
  // the group's components are written.
  std::uint64_t events_below = 0, nones_below = 0;
  const std::size_t total = keys.size();
  for (std::size_t g = 0; g < total;) {
    std::size_t end = g + 1;
    while (end < total && keys[end].key == keys[g].key) ++end;
    std::uint64_t ge = 0;
    // An index below m marks an event, which relies on the order fill_keys assigns.
    for (std::size_t t = g; t < end; ++t) ge += keys[t].index < m;
    const std::uint64_t gn = (end - g) - ge;
    const std::uint64_t events_above = m - events_below - ge;
    // At most 2·n, so the case limit keeps it within 32 bits. With events {3, 2} and non-events
    // {2, 1}, the tie at 2 has one non-event below and one inside, giving its event 2·1 + 1 = 3;
    // the event at 3 gets 4.
    const auto event_count = static_cast<std::uint32_t>(2 * nones_below + gn);
    const auto none_count = static_cast<std::uint32_t>(2 * events_above + ge);
    for (std::size_t t = g; t < end; ++t)
      comp[std::size_t{keys[t].index} * k + r] = keys[t].index < m ? event_count : none_count;
    events_below += ge;
    nones_below += gn;
    g = end;
  }
}

// count·Σ a_r a_s − Σ a_r · Σ a_s for every pair over cases [from, to).
std::vector<Int128> integer_form(const std::vector<std::uint32_t>& comp, std::size_t k, std::size_t from,
                                 std::size_t to, std::vector<std::uint64_t>& sums) {
  std::vector<UInt128> products(k * k, 0);
  sums.assign(k, 0);
  for (std::size_t i = from; i < to; ++i) {
    const std::uint32_t* a = &comp[i * k];
    for (std::size_t r = 0; r < k; ++r) {
      sums[r] += a[r];
      // Widening one factor first keeps the product from wrapping at 32 bits. Only s >= r is
      // summed, as the form is symmetric.
      for (std::size_t s = r; s < k; ++s) products[r * k + s] += std::uint64_t{a[r]} * a[s];
    }
  }
  const auto count = static_cast<Int128>(to - from);
  std::vector<Int128> form(k * k);
  for (std::size_t r = 0; r < k; ++r)
    for (std::size_t s = r; s < k; ++s) {
      // Both terms stay below 2^122, since m·n is below 2^60. The components 4 and 3 give 2·(16 +
      // 9) − 7·7 = 1. Signed arithmetic is needed because two curves can vary in opposite
      // directions.
      const Int128 v = count * static_cast<Int128>(products[r * k + s]) -
                       static_cast<Int128>(sums[r]) * static_cast<Int128>(sums[s]);
      form[r * k + s] = form[s * k + r] = v;
    }
  return form;
}

Int128 weighted(const std::vector<Int128>& form, std::size_t k, std::span<const int> u, std::span<const int> v) {
  Int128 total = 0;
  for (std::size_t r = 0; r < k; ++r)
    for (std::size_t s = 0; s < k; ++s)
      if (u[r] != 0 && v[s] != 0) total += static_cast<Int128>(u[r] * v[s]) * form[r * k + s];
  return total;
}

}  // namespace

double DelongCovariance::auc(std::size_t r) const {
  // The divisor is built in long double from the left. A component sum of 7 with m = n = 2 gives
  // 7/8.
  return static_cast<double>(static_cast<long double>(c_sum[r]) / (2.0L * m * n));
}

Int128 DelongCovariance::contrast_sum(std::span<const int> weights) const {
  Int128 total = 0;
  // Staying in integers means that equal AUCs under the weights 1 and −1 cancel to exactly 0.
  for (std::size_t r = 0; r < k; ++r) total += static_cast<Int128>(weights[r]) * static_cast<Int128>(c_sum[r]);
  return total;
}

long double DelongCovariance::contrast_covariance(std::span<const int> u, std::span<const int> v) const {
  // With a single case in a class, the divisor m − 1 or n − 1 would be 0.
  if (m < 2 || n < 2) return std::numeric_limits<long double>::quiet_NaN();
  const long double mm = static_cast<long double>(m), nn = static_cast<long double>(n);
  // Var = S10/m + S01/n; S10 = event form / (m·(m − 1)·(2n)²), S01 likewise.
  const long double events = static_cast<long double>(weighted(event_form, k, u, v)) / (4.0L * nn * nn * mm * mm * (mm - 1));
  const long double nones = static_cast<long double>(weighted(none_form, k, u, v)) / (4.0L * mm * mm * nn * nn * (nn - 1));
  return events + nones;
}

long double DelongCovariance::covariance(std::size_t r, std::size_t s) const {
  // Unit weight vectors pick out one entry of each form; r = s gives the variance of one AUC.
  std::vector<int> u(k, 0), v(k, 0);
  u[r] = 1;
  v[s] = 1;
  return contrast_covariance(u, v);
}

DelongCovariance delong_covariance(std::span<const ScoreColumns> curves) {
  if (curves.empty()) throw DelongError("no curve to compare");
  const std::size_t m = curves[0].events.size(), n = curves[0].non_events.size();
  if (m == 0 || n == 0) throw DelongError("a curve needs events and non-events");
  // Checked before components narrows counts and indices to 32 bits.
  if (m + n > max_compared_cases)
    throw DelongError(std::to_string(m + n) + " cases are more than the " + std::to_string(max_compared_cases) +
                      " one comparison takes");
  // Equal counts let the sizes of the first curve stand for all. NaN must go because ordered_bits
  // would still give it a rank.
  for (const ScoreColumns& c : curves) {
    if (c.events.size() != m || c.non_events.size() != n) throw DelongError("the curves differ in their cases");
    for (auto side : {c.events, c.non_events})
      for (double v : side)
        if (std::isnan(v)) throw DelongError("a score is not a number");
  }
  const std::size_t k = curves.size();
  std::vector<std::uint32_t> comp((m + n) * k);
  {
    // One buffer serves every curve and is released before the forms are built.
    std::vector<Keyed> keys(m + n);
    for (std::size_t r = 0; r < k; ++r) components(curves[r], keys, r, k, comp);
  }
  DelongCovariance d;
  d.m = static_cast<std::int64_t>(m);
  d.n = static_cast<std::int64_t>(n);
  d.k = k;
  std::vector<std::uint64_t> none_sums;
  d.event_form = integer_form(comp, k, 0, m, d.c_sum);
  // The non-event sums are dropped: they equal c_sum, both counting the same pairs.
  d.none_form = integer_form(comp, k, m, m + n, none_sums);
  return d;
}

}  // namespace tarvek::engine
