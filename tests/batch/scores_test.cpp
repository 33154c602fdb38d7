// Scored cases: the reader of a scores file (its accepted forms and every
// fault, with the line it names) and the ROC points built from the cases,
// whose trapezoid area must be the Mann-Whitney U/(P·Q) with ties as one half.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "batch/roc_points.h"
#include "batch/scores_file.h"
#include "engine/analysis_tables.h"
#include "engine/user_roc_data.h"

namespace tarvek::batch {
namespace {

// Twice U, counted pair by pair: an event scored above a non-event counts 2,
// a tie 1. Independent of any sorting.
std::int64_t twice_u_by_pairs(const std::vector<double>& events, const std::vector<double>& non_events) {
  // Wins and ties are doubled so that the sum stays whole. For events 0.9, 0.5, 0.5 against
  // non-events 0.7, 0.5, 0.1, 0, 0 the events add 10, 7 and 7: twice U is 24 and the area 24 /
  // (2·3·5) = 0.8.
  std::int64_t twice_u = 0;
  for (double e : events)
    for (double n : non_events) twice_u += e > n ? 2 : e == n ? 1 : 0;
  return twice_u;
}

// Twice the trapezoid area of the points times P·Q, in whole numbers: the
// points are counts over P and Q, so each is recovered exactly.
std::int64_t twice_area_times_pq(const RocPoints& pts, std::int64_t p, std::int64_t q) {
  // The walk starts at the origin and adds no closing step, so the sum is the whole area only when
  // the last point is (1, 1); the test checks that separately.
  std::int64_t sum = 0, fa_old = 0, hit_old = 0;
  for (std::size_t i = 0; i < pts.x.size(); ++i) {
    // Rounding undoes the division by Q: with Q = 5 a rate of 0.2 gives back the count 1, even if
    // the product is off in its last bits.
    const auto fa = static_cast<std::int64_t>(std::llround(pts.x[i] * static_cast<double>(q)));
    const auto hit = static_cast<std::int64_t>(std::llround(pts.y[i] * static_cast<double>(p)));
    // Mean height times width, without the division by two. With P = 3 and Q = 5, the step from
    // (0.2, 1/3) to (0.4, 1) adds (3 + 1)·(2 - 1) = 4.
    sum += (hit + hit_old) * (fa - fa_old);
    fa_old = fa;
    hit_old = hit;
  }
  return sum;
}

TEST(RocPoints, AreaIsMannWhitneyUWithTiesAsOneHalf) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 60; ++trial) {
    const bool ties = trial % 2 == 0;
    // Both counts run from 1 to 80; neither may be 0, since the rates divide by them.
    const std::size_t p = 1 + rng() % 80, q = 1 + rng() % 80;
    std::normal_distribution<double> event(0.6, 0.3), none(0.4, 0.3);
    auto score = [&](std::normal_distribution<double>& d) {
      const double v = d(rng);
      // A small negative value rounds to -0.0, which the pair count takes as equal to 0.0, so the
      // points must hold both in one group too.
      return ties ? std::round(v * 10) / 10 : v;  // one decimal: many ties
    };
    std::vector<double> events(p), non_events(q);
    for (double& v : events) v = score(event);
    for (double& v : non_events) v = score(none);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", P " << p << ", Q " << q);

    const RocPoints pts = roc_points(events, non_events);
    const std::int64_t twice_u = twice_u_by_pairs(events, non_events);
    // Both sides are whole numbers, so this comparison needs no tolerance and a single misplaced
    // tie shows.
    EXPECT_EQ(twice_area_times_pq(pts, static_cast<std::int64_t>(p), static_cast<std::int64_t>(q)), twice_u);
    EXPECT_EQ(engine::twice_u(pts.groups), twice_u);  // the cases of each point, as the tied null takes them
    // The engine's own trapezoid over the points, as a data file's.
    const double area = engine::calc_data_auc(engine::UserRocData::points(pts.x, pts.y));
    // Here the rates are rounded quotients summed as doubles, so the area can differ from U/(P·Q)
    // in its last bits.
    EXPECT_NEAR(area, static_cast<double>(twice_u) / (2.0 * static_cast<double>(p * q)), 1e-12);
    EXPECT_EQ(pts.x.back(), 1.0);
    EXPECT_EQ(pts.y.back(), 1.0);
    // Without rounding the scores are taken to be all different, so each case makes its own step
    // and there are P + Q points; the origin is not one of them.
    if (!ties) {
      EXPECT_EQ(pts.tied_groups, 0u);
      EXPECT_EQ(pts.x.size(), p + q);
    }
  }
}

TEST(RocPoints, OnePointPerDistinctScoreFromTheHighestDown) {
  // Events 0.9, 0.5, 0.5; non-events 0.7, 0.5, 0.1, -0.0 and 0.0.
  const RocPoints pts = roc_points({0.5, 0.9, 0.5}, {0.1, 0.5, 0.7, -0.0, 0.0});
  // From the highest score down: 0.9 adds one hit, 0.7 one false alarm, 0.5 two hits and one false
  // alarm in a single step, 0.1 one false alarm, and the two zeros the last two.
  const std::vector<double> x = {0.0, 0.2, 0.4, 0.6, 1.0};
  const std::vector<double> y = {1.0 / 3, 1.0 / 3, 1.0, 1.0, 1.0};
  // Exact equality holds only if each rate is one division of a running count: 3 / 5 is 0.6, while
  // adding 0.2 three times gives 0.6000000000000001.
  EXPECT_EQ(pts.x, x);
  EXPECT_EQ(pts.y, y);
  EXPECT_EQ(pts.tied_groups, 2u);  // 0.5 three times; 0.0 and -0.0
  EXPECT_EQ(pts.tied_cases, 5u);
  // The text keeps ".0" on whole rates and enough digits for 1/3 to read back as the same double.
  EXPECT_EQ(points_file_text(pts.x, pts.y),
            "false_alarm_rate,hit_rate\n0.0,0.3333333333333333\n0.2,0.3333333333333333\n0.4,1.0\n0.6,1.0\n1.0,1.0\n");
}

// The name "s.csv" is what the expected messages below quote as the source.
Scores read(const std::string& text, const ScoresOptions& options = {}) {
  return read_scores(text, "s.csv", options);
}

TEST(ScoresFile, AcceptedForms) {
  struct Case {
    const char* name;
    std::string text;
    ScoresOptions options;
    std::vector<double> events, non_events;
  };
  // The options are the outcome column, the score column and the positive value. Where no column
  // is named, the outcome is taken from column 1 and the score from column 2. Column names match
  // in any case, as "disease" finds "Disease".
  const Case cases[] = {
      {"default columns, words in any case", "y,s\n1,0.5\nTRUE,0.25\nno,-1e-3\nFalse,+2\nYes,.5\n0,7\n", {},
       {0.5, 0.25, 0.5}, {-1e-3, 2, 7}},
      {"named columns, tabs, a byte-order mark, CR LF", "\xEF\xBB\xBFid\tScore\tDisease\r\nA\t0.5\tyes\r\nB\t0.2\tno\r\n",
       {"disease", "score", {}}, {0.5}, {0.2}},
      {"quoted cells, a comma inside one, blanks around", "s,o,note\n\"0.5\", 1 ,\"a, b\"\n 0.25 ,\"0\",\n",
       {"o", "s", {}}, {0.5}, {0.25}},
      {"a quoted line break in another column", "o,s,note\n1,0.5,\"two\nlines\"\n0,0.1,x\n", {}, {0.5}, {0.1}},
      {"positive value and one other", "o,s\nsick,0.9\nwell,0.1\nsick,0.4\n", {"", "", "sick"}, {0.9, 0.4}, {0.1}},
      {"blank lines and bare delimiters are no cases", "o,s\n\n1,0.5\n  \n,\n0,0.1\n", {}, {0.5}, {0.1}},
      {"last line without its line end", "o,s\n1,0.5\n0,0.1", {}, {0.5}, {0.1}},
      {"a header whose names read as data, found by name", "0,1\n1,0.5\n0,0.1\n", {"0", "1", {}}, {0.5}, {0.1}},
      {"a header with one name that is no data", "1,score\n1,0.5\n0,0.1\n", {}, {0.5}, {0.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Catching inside the loop ties an unexpected refusal to its own case and lets the remaining
    // cases run.
    try {
      const Scores s = read(c.text, c.options);
      // The cases must keep their file order, and each score must parse to the very double of the
      // literal.
      EXPECT_EQ(s.events, c.events);
      EXPECT_EQ(s.non_events, c.non_events);
    } catch (const ScoresError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ScoresFile, EveryFaultNamesItsLine) {
  struct Case {
    const char* name;
    std::string text;
    ScoresOptions options;
    const char* message;
  };
  const Case cases[] = {
      {"no header: the first case would be lost", "1,0.9\n0,0.1\n", {},
       "line 1 (the header): the first line must name the columns; \"1\" and \"0.9\" read as an outcome and a score"},
      {"no header, words and tabs", "yes\t-2e-1\nno\t0.1\n", {}, "the first line must name the columns"},
      {"no header, the positive value", "sick,3\nwell,1\n", {"", "", "sick"}, "the first line must name the columns"},
      {"one column named twice", "id,s\n1,0.5\n", {"s", "S", {}},
       "line 1 (the header): column 2 (\"s\") is named for both the outcome and the score"},
      {"a named column that is the other's default", "o,s\n1,0.5\n", {"s", "", {}},
       "column 2 (\"s\") is named for both the outcome and the score"},
      {"a named column missing", "o,s\n1,0.5\n", {"outcome", "", {}},
       "scores file \"s.csv\": line 1 (the header): has no column \"outcome\" (--outcome)"},
      {"one column only", "o\n1\n", {}, "line 1 (the header): names 1 column; the score is taken from column 2"},
      {"a text score", "o,s\n1,0.5\n0,high\n", {}, "line 3: the score \"high\" is not a number"},
      {"a NaN score", "o,s\n1,NaN\n", {}, "line 2: the score \"NaN\" is not a finite number"},
      {"an infinite score", "o,s\n0,0.1\n1,-inf\n", {}, "line 3: the score \"-inf\" is not a finite number"},
      {"a score beyond a double", "o,s\n0,0.1\n1,1e999\n", {}, "line 3: the score \"1e999\" is not a finite number"},
      {"an empty score", "o,s\n0,0.1\n1, \n", {}, "line 3: the score is empty"},
      {"a row too short", "o,s\n0,0.1\n1\n", {}, "line 3: has 1 cells; the score column is missing"},
      {"an outcome neither value", "o,s\n0,0.1\n2,0.3\n", {},
       "line 3: the outcome \"2\" is none of 1, true, yes (an event) or 0, false, no (none)"},
      {"an empty outcome", "o,s\n0,0.1\n,0.3\n", {}, "line 3: the outcome is empty"},
      {"a third outcome value", "o,s\nsick,0.9\nwell,0.1\nill,0.3\n", {"", "", "sick"},
       "line 4: the outcome \"ill\" is neither \"sick\" (an event) nor \"well\" (none, as on line 3)"},
      {"events only", "o,s\n1,0.5\n1,0.7\n", {},
       "scores file \"s.csv\": its 2 cases (lines 2 to 3) are all events; a ROC curve needs both"},
      {"non-events only", "o,s\n0,0.5\n", {}, "are all non-events"},
      {"a header only", "o,s\n", {}, "its 0 cases"},
      {"nothing at all", "", {}, "has no header line"},
      {"a quote left open", "o,s\n1,0.5\n0,\"0.1\n", {}, "line 3: is not valid CSV"},
      {"lines are counted on after a quoted line break", "o,s,n\n1,0.5,\"a\nb\"\n0,x,\n", {},
       "line 4: the score \"x\" is not a number"},
      {"a row with a quoted line break is named by its first line", "o,s,n\n0,0.1,\n1,x,\"a\nb\"\n", {},
       "line 3: the score \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read(c.text, c.options);
      ADD_FAILURE() << "no error";
    } catch (const ScoresError& e) {
      // Only ScoresError is caught, so a fault reported by another exception type also fails the
      // test.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(RocPoints, ANaNScoreIsRefusedNotLoopedOver) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN equals nothing, itself included, so a loop that steps over equal scores would never move
  // past it. The check has to cover events and non-events alike.
  EXPECT_THROW(roc_points({0.5, nan}, {0.1}), std::invalid_argument);
  EXPECT_THROW(roc_points({0.5}, {nan}), std::invalid_argument);
  // Infinities are scores like others: one step each.
  const double inf = std::numeric_limits<double>::infinity();
  // With two events and one non-event, infinity gives (0, 0.5), 0.5 gives (0, 1) and minus
  // infinity gives (1, 1).
  const RocPoints pts = roc_points({inf, 0.5}, {-inf});
  EXPECT_EQ(pts.x, (std::vector<double>{0.0, 0.0, 1.0}));
  EXPECT_EQ(pts.y, (std::vector<double>{0.5, 1.0, 1.0}));
}

// A source without line breaks is not read whole: the reading stops once a
// line passes the bound.
TEST(ScoresFile, ALineBeyondTheBoundStopsTheReading) {
  std::istringstream endless("o,s\n" + std::string((std::size_t{3} << 20), '0'));
  try {
    read_scores_stream(endless, "-", {});
    ADD_FAILURE() << "no error";
  } catch (const ScoresError& e) {
    EXPECT_NE(std::string(e.what()).find("scores file \"-\": line 2 is longer than 1 MiB"), std::string::npos)
        << e.what();
  }
  // For a string stream this is the number of characters not yet taken; it would not be positive
  // had the whole text been read.
  EXPECT_GT(endless.rdbuf()->in_avail(), 0) << "the rest was left unread";
}

}  // namespace
}  // namespace tarvek::batch
