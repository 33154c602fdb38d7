// tarvek-batch's p-value of the data: scored cases at the tail of their own U
// (counted here independently), tied scores against every split of the
// cases, the same points as a data file through the window's reader, and the
// warning for a data file that steps back in false alarm rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "batch_in_process.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

// P(U' > u) for p events and q non-events without ties: orderings by U from
// the highest case down, N(p, q, u) = N(p - 1, q, u - q) + N(p, q - 1, u).
double untied_tail(int p, int q, int u) {
  std::vector<std::vector<std::vector<std::uint64_t>>> n(
      p + 1, std::vector<std::vector<std::uint64_t>>(q + 1, std::vector<std::uint64_t>(p * q + 1, 0)));
  for (int a = 0; a <= p; ++a)
    for (int b = 0; b <= q; ++b)
      for (int v = 0; v <= a * b; ++v)
        n[a][b][v] = (a == 0 || b == 0) ? (v == 0 ? 1 : 0) : (v >= b ? n[a - 1][b][v - b] : 0) + n[a][b - 1][v];
  std::uint64_t above = 0, all = 0;
  for (int v = 0; v <= p * q; ++v) {
    all += n[p][q][v];
    if (v > u) above += n[p][q][v];
  }
  return static_cast<double>(above) / static_cast<double>(all);
}

// The scores text of cases given from the highest score down.
std::string scores_text(const std::vector<bool>& is_event) {
  std::string text = "outcome,score\n";
  for (std::size_t i = 0; i < is_event.size(); ++i)
    text += std::string(is_event[i] ? "1," : "0,") + std::to_string(is_event.size() - i) + "\n";
  return text;
}

class BatchPValue : public testing::TempFolder {};

// Three events scored 6, 5, 3 and non-events 4, 2, 1: U = 8 of 9 and
// P(U' > 8) = 1/20, as the same AUC typed in gives; likewise the points as a
// data file, read as the window reads one.
TEST_F(BatchPValue, EightNinthsOfThreeByThree) {
  const std::string cases = "outcome,score\n1,6\n1,5\n0,4\n1,3\n0,2\n0,1\n";
  const BatchRun scored = run_batch({"--scores", "-", "-N", "5", "--json", "--write-points",
                                     (dir_ / "points.csv").string()}, cases);
  ASSERT_EQ(scored.status, 0) << scored.err;
  EXPECT_EQ(json_value(scored.out, "data_p_value"), "0.05");
  EXPECT_EQ(json_value(scored.out, "null_distribution"), "\"untied\"");
  const BatchRun typed = run_batch({"-P", "3", "-Q", "3", "--auc", "0.8888", "-N", "5", "--json"});
  EXPECT_EQ(json_value(typed.out, "p_value_auc"), "0.05");
  const BatchRun data =
      run_batch({"-P", "3", "-Q", "3", "-N", "5", "--json", "--data", (dir_ / "points.csv").string()});
  ASSERT_EQ(data.status, 0) << data.err;
  EXPECT_EQ(json_value(data.out, "data_p_value"), "0.05");
  EXPECT_EQ(json_value(data.out, "data_auc"), json_value(scored.out, "data_auc"));
  const BatchRun precise = run_batch({"--scores", "-", "-N", "5", "--json", "--precise-tails"}, cases);
  EXPECT_EQ(std::stod(json_value(precise.out, "data_p_value")), 0.05);
  const BatchRun precise_data = run_batch(
      {"-P", "3", "-Q", "3", "-N", "5", "--json", "--precise-tails", "--data", (dir_ / "points.csv").string()});
  EXPECT_EQ(std::stod(json_value(precise_data.out, "data_p_value")), 0.05);
}

TEST_F(BatchPValue, RandomTieFreeScoredCasesGetTheTailOfTheirU) {
  std::mt19937 rng(2525);
  double worst = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int p = 1 + static_cast<int>(rng() % 29), q = 1 + static_cast<int>(rng() % 29);
    std::vector<bool> is_event(p + q, false);
    std::fill(is_event.begin(), is_event.begin() + p, true);
    std::shuffle(is_event.begin(), is_event.end(), rng);
    int u = 0, non_events_below = q;
    for (bool e : is_event) e ? u += non_events_below : --non_events_below;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", P " << p << ", Q " << q << ", U " << u);
    const BatchRun r = run_batch({"--scores", "-", "-N", "1", "--json"}, scores_text(is_event));
    ASSERT_EQ(r.status, 0) << r.err;
    const double truth = untied_tail(p, q, u);
    const double printed = std::stod(json_value(r.out, "data_p_value"));
    // Printed to 16 decimals from 1 - cdf; one step off would move it by
    // P(U' = U + 1), which the second check sees wherever it is not tiny.
    const double step = truth - untied_tail(p, q, u + 1);
    ASSERT_NEAR(printed, truth, 1e-14);
    if (step > 1e-13) {
      ASSERT_LT(std::abs(printed - truth), step / 2);
    }
    if (truth > 1e-6) worst = std::max(worst, std::abs(printed - truth) / truth);
  }
  std::printf("scored cases: largest relative error against the U counts (tails above 1e-6) %.3g\n", worst);
}

// Every split of the nine cases into four events and five non-events.
double enumerated_tail(const std::vector<int>& events, const std::vector<int>& non_events) {
  auto twice_u = [](const std::vector<int>& e, const std::vector<int>& n) {
    int sum = 0;
    for (int a : e)
      for (int b : n) sum += a > b ? 2 : a == b ? 1 : 0;
    return sum;
  };
  std::vector<int> all = events;
  all.insert(all.end(), non_events.begin(), non_events.end());
  const int observed = twice_u(events, non_events);
  int above = 0, choices = 0;
  for (unsigned mask = 0; mask < (1u << all.size()); ++mask) {
    if (std::popcount(mask) != static_cast<int>(events.size())) continue;
    std::vector<int> e, n;
    for (std::size_t i = 0; i < all.size(); ++i) ((mask >> i) & 1u ? e : n).push_back(all[i]);
    ++choices;
    above += twice_u(e, n) > observed ? 1 : 0;
  }
  return static_cast<double>(above) / choices;
}

// Grades 4, 4, 5, 5 of the events against 2, 3, 3, 4, 5: U = 16 of 20. The
// untied null gives 1/18; given the ties, 5 of the 126 splits lie above.
TEST_F(BatchPValue, TiedScoresGetTheNullGivenTheirTies) {
  const std::string cases = "outcome,grade\n1,4\n1,4\n1,5\n1,5\n0,2\n0,3\n0,3\n0,4\n0,5\n";
  const double truth = enumerated_tail({4, 4, 5, 5}, {2, 3, 3, 4, 5});
  ASSERT_EQ(truth, 5.0 / 126);
  for (bool precise : {false, true}) {
    SCOPED_TRACE(precise ? "precise tails" : "as the window prints");
    std::vector<std::string> args = {"--scores", "-", "-N", "5", "--json"};
    if (precise) args.push_back("--precise-tails");
    const BatchRun r = run_batch(args, cases);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(std::stod(json_value(r.out, "data_p_value")), truth, precise ? 1e-17 : 1e-16);
    EXPECT_EQ(json_value(r.out, "data_auc"), "0.8");
    EXPECT_EQ(json_value(r.out, "null_distribution"), "\"ties\"");
    EXPECT_EQ(json_value(r.out, "ties"), "true");
    EXPECT_NE(r.err.find("the data's p-value is that of the null distribution given these ties"), std::string::npos)
        << r.err;
    // The AUC's p-value keeps the untied null: 0.51 typed, no ties known.
    EXPECT_EQ(json_value(r.out, "regime"), "\"exact\"");
  }
  // The same points without the cases: no ties known, the untied null.
  const BatchRun summary_header = run_batch({"-P", "4", "-Q", "5", "-N", "5", "--json"});
  EXPECT_EQ(json_value(summary_header.out, "null_distribution"), "\"untied\"");
}

TEST_F(BatchPValue, DataFileThatStepsBackInFalseAlarmRateIsWarnedOf) {
  struct Case {
    const char* name;
    const char* points;
    const char* warning;  // empty: none
    const char* area;
  };
  const Case cases[] = {
      {"climbing", "0.1,0.5\n0.5,0.9\n", "", "0.78"},
      {"one step back", "0.5,0.2\n0.1,0.9\n", "(1 step back)", "0.6849999999999999"},
      {"the last point beyond 1 steps back to the corner", "0.2,0.5\n1.5,1.0\n", "(1 step back)", ""},
      {"backwards throughout", "1.0,1.0\n0.5,0.9\n0.0,0.1\n", "(2 steps back)", ""},
      {"back at the top, forth at the bottom: a negative area", "1,0\n0,1\n0,0\n1,0\n", "(1 step back)", "-0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(dir_ / "d.csv", c.points);
    const BatchRun r = run_batch({"-P", "10", "-Q", "10", "-N", "5", "--json", "--data", (dir_ / "d.csv").string()});
    if (std::string(c.warning).empty()) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(json_value(r.out, "notes"), "[]");
    } else {
      const std::string text =
          std::string("the data file's points are not in increasing false alarm rate ") + c.warning;
      EXPECT_NE(r.err.find("tarvek-batch: warning: " + text), std::string::npos) << r.err;
      EXPECT_NE(json_value(r.out, "notes").find(text), std::string::npos) << r.out;
    }
    if (*c.area) {
      EXPECT_EQ(json_value(r.out, "data_auc"), c.area);
    }
  }
}

}  // namespace
}  // namespace tarvek::batch
