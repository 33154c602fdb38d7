// The null distribution of U given tied scores: exact-regime tails against
// every split of the cases into events and non-events, the untied case at the
// largest sizes against U's own recurrence, and the normal regime against the
// tie-corrected normal test written out here.
#include "engine/tied_null.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "engine/engine_error.h"

namespace tarvek::engine {
namespace {

// The cases of scored events and non-events grouped by score, highest first.
ScoreGroups groups_of(const std::vector<int>& events, const std::vector<int>& non_events) {
  std::map<int, ScoreGroup, std::greater<>> by_score;
  for (int s : events) ++by_score[s].events;
  for (int s : non_events) ++by_score[s].non_events;
  ScoreGroups out;
  for (const auto& [score, g] : by_score) out.push_back(g);
  return out;
}

// 2U pair by pair: an event above a non-event counts 2, a tie 1.
std::int64_t twice_u_by_pairs(const std::vector<int>& events, const std::vector<int>& non_events) {
  std::int64_t sum = 0;
  for (int e : events)
    for (int n : non_events) sum += e > n ? 2 : e == n ? 1 : 0;
  return sum;
}

// P(2U' > 2U) over every choice of which P of the scores are events.
double enumerated_tail(const std::vector<int>& events, const std::vector<int>& non_events) {
  std::vector<int> all = events;
  all.insert(all.end(), non_events.begin(), non_events.end());
  const std::int64_t observed = twice_u_by_pairs(events, non_events);
  const unsigned n = static_cast<unsigned>(all.size());
  std::uint64_t above = 0, choices = 0;
  for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (std::popcount(mask) != static_cast<int>(events.size())) continue;
    std::vector<int> e, ne;
    for (unsigned i = 0; i < n; ++i) ((mask >> i) & 1u ? e : ne).push_back(all[i]);
    ++choices;
    if (twice_u_by_pairs(e, ne) > observed) ++above;
  }
  return static_cast<double>(above) / static_cast<double>(choices);
}

TEST(TiedNull, TwiceUOfTheGroupsIsThePairCount) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<int> e(1 + rng() % 40), ne(1 + rng() % 40);
    for (int& s : e) s = static_cast<int>(rng() % 8);
    for (int& s : ne) s = static_cast<int>(rng() % 8);
    EXPECT_EQ(twice_u(groups_of(e, ne)), twice_u_by_pairs(e, ne));
  }
}

TEST(TiedNull, SmallTiedCasesAgainstEverySplit) {
  struct Row {
    const char* proves;
    std::vector<int> events, non_events;
    double tail;  // by hand where given, else < 0
  };
  const Row rows[] = {
      // The untied null gives P(U' > 16) = 1/18 here.
      {"grades 4, 4, 5, 5 against 2, 3, 3, 4, 5: 5 of 126 splits above", {4, 4, 5, 5}, {2, 3, 3, 4, 5}, 5.0 / 126},
      {"a tie only among the events", {3, 3, 1}, {2, 0}, -1},
      {"every case tied: U never exceeds P·Q/2", {1, 1}, {1, 1, 1}, 0.0},
      {"perfect separation with ties on each side", {9, 9, 9}, {1, 1, 2}, 0.0},
      {"worst separation", {0, 0}, {5, 5, 6}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    const ScoreGroups g = groups_of(row.events, row.non_events);
    const double truth = enumerated_tail(row.events, row.non_events);
    if (row.tail >= 0) {
      EXPECT_EQ(truth, row.tail);
    }
    for (bool precise : {false, true})
      EXPECT_NEAR(tied_p_value(g, twice_u(g), precise), truth, 1e-16 * truth);
  }

  // Random cases with few score levels, all small enough to enumerate.
  std::mt19937 rng(41);
  double worst = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int levels = 2 + static_cast<int>(rng() % 5);
    std::vector<int> e(1 + rng() % 8), ne(1 + rng() % 8);
    for (int& s : e) s = static_cast<int>(rng() % levels) + 1;
    for (int& s : ne) s = static_cast<int>(rng() % levels);
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const ScoreGroups g = groups_of(e, ne);
    const double truth = enumerated_tail(e, ne);
    const double tail = tied_p_value(g, twice_u(g), false);
    ASSERT_NEAR(tail, truth, 1e-16 * truth);
    if (truth > 0) worst = std::max(worst, std::abs(tail - truth) / truth);
  }
  std::printf("tied exact regime: largest relative error against enumeration %.3g\n", worst);
}

// Without ties the groups are single cases, and the tail must be the untied
// one: at P = Q = 29 the counts reach C(58, 29), near the end of the range.
TEST(TiedNull, SingleCasesGiveTheUntiedTailAtTheLargestSizes) {
  struct Size {
    int p, q;
  };
  for (const Size size : {Size{29, 29}, Size{10, 29}, Size{1, 38}, Size{19, 20}}) {
    SCOPED_TRACE(testing::Message() << "P " << size.p << ", Q " << size.q);
    // N(p, q, u): orderings by U, the highest case an event (above q) or not.
    const int top = size.p * size.q;
    std::vector<std::vector<std::vector<std::uint64_t>>> n(
        size.p + 1, std::vector<std::vector<std::uint64_t>>(size.q + 1, std::vector<std::uint64_t>(top + 1, 0)));
    for (int p = 0; p <= size.p; ++p)
      for (int q = 0; q <= size.q; ++q)
        for (int u = 0; u <= p * q; ++u)
          n[p][q][u] = (p == 0 || q == 0) ? (u == 0 ? 1 : 0)
                                          : (u >= q ? n[p - 1][q][u - q] : 0) + n[p][q - 1][u];
    for (int u : {0, top / 4, top / 2, (3 * top) / 4, top - 3, top - 1, top}) {
      if (u < 0) continue;  // top - 3 when P·Q < 3
      std::uint64_t above = 0, all = 0;
      for (int v = 0; v <= top; ++v) {
        all += n[size.p][size.q][v];
        if (v > u) above += n[size.p][size.q][v];
      }
      const double truth = static_cast<double>(static_cast<long double>(above) / static_cast<long double>(all));
      // Single cases from the top: the k-th event lies above beats[k]
      // non-events, as many as U still asks for.
      ScoreGroups g;
      std::vector<int> beats(size.p);
      int left = u;
      for (int k = 0; k < size.p; ++k) {
        beats[k] = std::min(left, size.q);
        left -= beats[k];
      }
      int nonevents_placed = 0;
      for (int k = 0; k < size.p; ++k) {
        while (size.q - nonevents_placed > beats[k]) {
          g.push_back({0, 1});
          ++nonevents_placed;
        }
        g.push_back({1, 0});
      }
      while (nonevents_placed < size.q) {
        g.push_back({0, 1});
        ++nonevents_placed;
      }
      ASSERT_EQ(twice_u(g), 2 * u);
      EXPECT_EQ(tied_p_value(g, 2 * u, false), truth) << "U " << u;
    }
  }
}

// Normal regime: the tie-corrected normal test written out, with the
// variance P·Q/12·((N + 1) - Σ(t³ - t)/(N·(N - 1))) of U.
long double tie_corrected_tail(const std::vector<int>& events, const std::vector<int>& non_events) {
  std::map<int, long double> size;
  for (int s : events) size[s] += 1;
  for (int s : non_events) size[s] += 1;
  const long double p = events.size(), q = non_events.size(), n = p + q;
  long double ties = 0;
  for (const auto& [score, t] : size) ties += t * t * t - t;
  const long double var_u = p * q / 12 * ((n + 1) - ties / (n * (n - 1)));
  const long double u = twice_u_by_pairs(events, non_events) / 2.0L;
  return std::erfc((u - p * q / 2) / std::sqrt(2 * var_u)) / 2;
}

TEST(TiedNull, NormalRegimeIsTheTieCorrectedNormalTest) {
  struct Row {
    const char* proves;
    int p, q, levels;
    double shift;  // how far the events' grades lie above the non-events'
  };
  const Row rows[] = {
      {"a five-level grade", 41, 72, 5, 1.6},
      {"two levels", 30, 30, 2, 0.5},
      {"many cases, seven levels, far tail", 600, 900, 7, 1.5},
      {"little skill", 200, 45, 10, 0.1},
  };
  std::mt19937 rng(7);
  double worst_precise = 0, worst_window = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    std::normal_distribution<double> grade(0, 1.3);
    auto draw = [&](double mean) {
      return std::clamp(static_cast<int>(std::lround(mean + grade(rng))), 0, row.levels - 1);
    };
    std::vector<int> e(row.p), ne(row.q);
    for (int& s : e) s = draw(row.levels / 2.0 - 0.5 + row.shift / 2);
    for (int& s : ne) s = draw(row.levels / 2.0 - 0.5 - row.shift / 2);
    const ScoreGroups g = groups_of(e, ne);
    const double truth = static_cast<double>(tie_corrected_tail(e, ne));
    ASSERT_GT(truth, 0);
    const double precise = tied_p_value(g, twice_u(g), true);
    const double window = tied_p_value(g, twice_u(g), false);
    EXPECT_NEAR(precise, truth, 1e-12 * truth);
    EXPECT_NEAR(window, truth, 2e-16);  // 1 - Φ: right to a few ulps of 1
    worst_precise = std::max(worst_precise, std::abs(precise - truth) / truth);
    if (truth > 1e-6) worst_window = std::max(worst_window, std::abs(window - truth) / truth);
  }
  std::printf("tied normal regime: largest relative error %.3g (erfc), %.3g (1 - Phi, tails above 1e-6)\n",
              worst_precise, worst_window);
  // One score for every case: U is always P·Q/2 and never exceeds it.
  EXPECT_EQ(tied_p_value({{40, 50}}, 40 * 50, true), 0.0);
  EXPECT_EQ(tied_p_value({{40, 50}}, 40 * 50, false), 0.0);
  EXPECT_THROW(tied_p_value({{3, 0}, {2, 0}}, 0, false), EngineError);
}

}  // namespace
}  // namespace tarvek::engine
