/*
 * Checks watch_decision, which compares the current entries with the state of the last press and
 * answers unchanged, changed or keep, the last for an entry that cannot be read. It fetches the
 * entries one at a time through a callback and stops at the first that settles the answer, so the
 * reading order is part of the result. The tests pass that callback from a small set of editable
 * texts that also logs each read.
 */
#include "analysis/watch_decision.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tarvek::analysis {
namespace {

using In = InputField;

// The state a press with the start-up values leaves.
AnalysisState after_startup_press() {
  AnalysisState s;
  s.p = 15;
  s.q = 35;
  // Entered and accepted values agree after a clean press. They part when a press substitutes or
  // rejects something, which later tests imitate by changing one of them.
  s.N_entry = s.N = 100;
  s.uauc_entry = s.uauc = 0.51;
  s.f1_entry = s.f1 = 0.65;
  s.h1_entry = s.h1 = 0.75;
  s.ROCti = "";
  return s;
}

// Starts out matching after_startup_press, so a test edits just the entry it is about and any
// other verdict than unchanged comes from that edit.
struct Inputs {
  std::map<In, std::string> text{{In::positives, "15"}, {In::negatives, "35"}, {In::resolution, "100"},
                                 {In::f1, "0.65"},      {In::h1, "0.75"},      {In::uauc, "0.51"},
                                 {In::title, " "}};
  std::vector<In> reads;

  WatchVerdict decide(const AnalysisState& s) {
    // The log is emptied per decision, so reads shows which entries this one call asked for, and
    // in what order.
    reads.clear();
    return watch_decision(s, [this](In in) {
      reads.push_back(in);
      return text.at(in);
    });
  }
};

// Numbers are compared by value, so 15.0 equals 15. The text nan does parse, so it is not keep,
// but it equals nothing and counts as changed. The entry is not rounded first: 0.65001 differs
// from 0.65. Titles are compared after trimming.
TEST(WatchDecision, EachInputAgainstThePress) {
  const struct {
    const char* what;
    In input;
    std::string text;
    WatchVerdict verdict;
  } cases[] = {
      {"P in another notation", In::positives, "15.0", WatchVerdict::unchanged},
      {"P changed", In::positives, "16", WatchVerdict::changed},
      {"P unreadable", In::positives, "abc", WatchVerdict::keep},
      {"P nan equals nothing", In::positives, "nan", WatchVerdict::changed},
      {"Q changed", In::negatives, "34", WatchVerdict::changed},
      {"slider moved", In::resolution, "99", WatchVerdict::changed},
      {"F1 unrounded differs", In::f1, "0.65001", WatchVerdict::changed},
      {"F1 with blanks", In::f1, " 0.65 ", WatchVerdict::unchanged},
      {"H1 changed", In::h1, "0.8", WatchVerdict::changed},
      {"H1 unreadable", In::h1, "", WatchVerdict::keep},
      {"AUC changed", In::uauc, "0.52", WatchVerdict::changed},
      {"title changed", In::title, "x", WatchVerdict::changed},
      {"title only blanks added", In::title, "\t  ", WatchVerdict::unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Inputs in;
    in.text[c.input] = c.text;
    EXPECT_EQ(in.decide(after_startup_press()), c.verdict);
  }
}

// P = 16 already decides, so the unreadable F1 is not reached and cannot turn the verdict into
// keep. With P back at 15, the reading goes on through Q and the slider to F1 and stops there.
TEST(WatchDecision, StopsAtTheFirstFalseTest) {
  Inputs in;
  in.text[In::positives] = "16";
  in.text[In::f1] = "abc";
  EXPECT_EQ(in.decide(after_startup_press()), WatchVerdict::changed);
  EXPECT_EQ(in.reads, std::vector<In>{In::positives});

  in.text[In::positives] = "15";
  EXPECT_EQ(in.decide(after_startup_press()), WatchVerdict::keep);
  EXPECT_EQ(in.reads, (std::vector<In>{In::positives, In::negatives, In::resolution, In::f1}));
}

// An empty state has no values to differ from, so 999 and a new title count as unchanged.
// Readability is still tested, hence keep for the AUC "x".
TEST(WatchDecision, BeforeAnyPressOnlyUnreadableEntriesMatter) {
  Inputs in;
  in.text[In::positives] = "999";
  in.text[In::title] = "anything";
  EXPECT_EQ(in.decide({}), WatchVerdict::unchanged);
  in.text[In::uauc] = "x";
  EXPECT_EQ(in.decide({}), WatchVerdict::keep);
}

// Comparing with the substitute 0.51 would report a change right after the press, although the
// user touched nothing. A stored NaN matches no entry, not even the text nan.
TEST(WatchDecision, EnteredValuesNotSubstitutesAreCompared) {
  auto s = after_startup_press();
  s.uauc_entry = 0.3;  // the press replaced 0.3 by 0.51
  s.uauc = 0.51;
  Inputs in;
  in.text[In::uauc] = "0.3";
  EXPECT_EQ(in.decide(s), WatchVerdict::unchanged);
  in.text[In::uauc] = "0.51";
  EXPECT_EQ(in.decide(s), WatchVerdict::changed);

  s.uauc_entry = std::numeric_limits<double>::quiet_NaN();  // the press read no number
  in.text[In::uauc] = "nan";
  EXPECT_EQ(in.decide(s), WatchVerdict::changed);
}

// The slider is compared with N_entry, so 100 differs from the 0 of that press even though N is
// 100. N only tells whether a resolution was ever accepted; once it is unset, 300 is not compared
// with N_entry at all.
TEST(WatchDecision, SliderAfterResolutionZero) {
  auto s = after_startup_press();
  s.N_entry = 0;  // the press had the slider at 0 and kept N = 100
  Inputs in;
  EXPECT_EQ(in.decide(s), WatchVerdict::changed);
  in.text[In::resolution] = "0";
  EXPECT_EQ(in.decide(s), WatchVerdict::unchanged);

  // A first press at 0 accepted no resolution: the slider counts as unset.
  s.N.reset();
  in.text[In::resolution] = "300";
  EXPECT_EQ(in.decide(s), WatchVerdict::unchanged);
}

// The pending path is trimmed before the comparison, the loaded one is not, so a loaded path with
// a leading blank differs from its trimmed twin. With no loaded file or an empty pending path
// there is nothing to compare.
TEST(WatchDecision, PendingDataFilePath) {
  const struct {
    const char* what;
    std::optional<std::string> loaded;
    std::string pending;
    WatchVerdict verdict;
  } cases[] = {
      {"no file loaded", std::nullopt, "/tmp/a.csv", WatchVerdict::unchanged},
      {"nothing pending", "/tmp/a.csv", "", WatchVerdict::unchanged},
      {"same path", "/tmp/a.csv", "/tmp/a.csv", WatchVerdict::unchanged},
      {"same path with blanks", "/tmp/a.csv", " /tmp/a.csv ", WatchVerdict::unchanged},
      {"other path", "/tmp/a.csv", "/tmp/b.csv", WatchVerdict::changed},
      {"loaded path had blanks", " /tmp/a.csv", "/tmp/a.csv", WatchVerdict::changed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = after_startup_press();
    s.inFile = c.loaded;
    s.inFile_temp = c.pending;
    Inputs in;
    EXPECT_EQ(in.decide(s), c.verdict);
  }
}

}  // namespace
}  // namespace tarvek::analysis
