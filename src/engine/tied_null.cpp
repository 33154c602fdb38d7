#include "engine/tied_null.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/engine_error.h"
#include "engine/null_distribution.h"

namespace tarvek::engine {

namespace {

struct Totals {
  std::int64_t p = 0, q = 0;
};

Totals totals(const ScoreGroups& groups) {
  Totals t;
  for (const ScoreGroup& g : groups) {
    t.p += g.events;
    t.q += g.non_events;
  }
  if (t.p < 1 || t.q < 1)
    throw EngineError("A null distribution given ties needs an event and a non-event; got P = " + std::to_string(t.p) +
                      ", Q = " + std::to_string(t.q) + ".");
  return t;
}

// Counts of the choices of events, by 2U, built up one group at a time from
// the lowest score: e of a group's t cases drawn as events (C(t, e) ways)
// each count 2 against every non-event below and 1 against each of the
// group's t - e non-events. The state is (events so far, 2U so far). The
// exact regime has P + Q <= 58 cases, so every count is at most
// C(58, 29) < 2^55 and nothing overflows.
long double exact_tail(const ScoreGroups& groups, const Totals& t, std::int64_t observed) {
  const auto p = static_cast<std::size_t>(t.p);
  const auto top = static_cast<std::size_t>(2 * t.p * t.q);
  std::vector<std::uint64_t> count((p + 1) * (top + 1), 0), next(count.size());
  auto at = [top](std::vector<std::uint64_t>& v, std::size_t e, std::size_t w) -> std::uint64_t& {
    return v[e * (top + 1) + w];
  };
  count[0] = 1;
  std::int64_t below = 0;  // cases in the groups already counted
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    const std::int64_t size = g->events + g->non_events;
    // Pascal's row of the group: C(size, e).
    std::vector<std::uint64_t> ways(static_cast<std::size_t>(size) + 1, 0);
    ways[0] = 1;
    for (std::int64_t k = 1; k <= size; ++k)
      for (std::int64_t e = k; e >= 1; --e) ways[e] += ways[e - 1];
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t e0 = 0; e0 <= p; ++e0) {
      const std::int64_t non_events_below = below - static_cast<std::int64_t>(e0);
      if (non_events_below < 0) break;
      for (std::size_t w = 0; w <= top; ++w) {
        const std::uint64_t c = at(count, e0, w);
        if (c == 0) continue;
        for (std::int64_t e = 0; e <= size && e0 + static_cast<std::size_t>(e) <= p; ++e) {
          const std::int64_t gain = e * (2 * non_events_below + (size - e));
          const std::size_t w1 = w + static_cast<std::size_t>(gain);
          if (w1 > top) continue;  // more non-events than Q: a choice that cannot finish
          at(next, e0 + static_cast<std::size_t>(e), w1) += c * ways[static_cast<std::size_t>(e)];
        }
      }
    }
    count.swap(next);
    below += size;
  }
  std::uint64_t above = 0, all = 0;
  for (std::size_t w = 0; w <= top; ++w) {
    all += at(count, p, w);
    if (static_cast<std::int64_t>(w) > observed) above += at(count, p, w);
  }
  // Both whole numbers are exact in a long double's 64-bit significand.
  return static_cast<long double>(above) / static_cast<long double>(all);
}

double normal_tail(const ScoreGroups& groups, const Totals& t, std::int64_t observed, bool precise) {
  const long double p = static_cast<long double>(t.p), q = static_cast<long double>(t.q);
  const long double n = p + q;
  long double ties = 0;  // Σ(t³ - t)
  for (const ScoreGroup& g : groups) {
    const long double size = static_cast<long double>(g.events + g.non_events);
    ties += (size * size * size) - size;
  }
  const long double variance_factor = (n + 1.0L) - (ties / (n * (n - 1.0L)));
  if (!(variance_factor > 0)) return 0.0;  // every case in one group: U is always P·Q/2
  // The AUC's standard deviation, as the untied null's sqrt((P + Q + 1)/(12·P·Q)).
  const long double s = std::sqrt(variance_factor / (12.0L * p * q));
  const long double auc = static_cast<long double>(observed) / (2.0L * p * q);
  if (precise) {
    const long double z = (auc - 0.5L) / (std::sqrt(2.0L) * s);
    return static_cast<double>(std::erfc(z) / 2.0L);
  }
  // As calc_p_value's normal regime: 1 - Φ in double.
  const double sd = static_cast<double>(s);
  const double valy = (std::erf(((static_cast<double>(auc) - 0.5) / std::sqrt(2.0)) / sd) + 1) / 2;
  return 1 - valy;
}

}  // namespace

std::int64_t twice_u(const ScoreGroups& groups) {
  std::int64_t non_events_below = 0;
  for (const ScoreGroup& g : groups) non_events_below += g.non_events;
  std::int64_t sum = 0;
  for (const ScoreGroup& g : groups) {
    non_events_below -= g.non_events;
    sum += g.events * (2 * non_events_below + g.non_events);
  }
  return sum;
}

bool has_ties(const ScoreGroups& groups) {
  return std::any_of(groups.begin(), groups.end(), [](const ScoreGroup& g) { return g.events + g.non_events > 1; });
}

double tied_p_value(const ScoreGroups& groups, std::int64_t twice_u, bool precise) {
  const Totals t = totals(groups);
  if (uses_normal_approximation(t.p, t.q)) return normal_tail(groups, t, twice_u, precise);
  return static_cast<double>(exact_tail(groups, t, twice_u));
}

}  // namespace tarvek::engine
