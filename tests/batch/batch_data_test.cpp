// tarvek-batch for real data, in the process: scored cases instead of counts
// (the same analysis as their points with the counts, faults that write
// nothing, ties), precise tails, and a manifest split into shards whose
// summaries merge into the unsharded one byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch_in_process.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;

// Runs the batch program in the process on small data files made in a temporary folder, then
// checks its exit status, its printed text and the files it leaves. A test writes its inputs below
// dir_, hands command-line words to run_batch and reads members of the printed JSON back as text
// with json_value, so most values are compared digit for digit. Several tests feed one run's
// output to a later run: points written from scores become a data file, and shard summaries become
// the inputs of a merge. The order of those runs therefore matters.
class BatchData : public testing::TempFolder {
 protected:
  // Scores with one decimal (ties) of 40 events and 70 non-events.
  std::string scores_text() {
    // A generator made anew with a fixed seed gives the same text on every call. The standard
    // leaves the algorithm of normal_distribution open, so another library may draw other scores;
    // the tests rely on the counts, the ties and comparisons between runs, not on single scores.
    std::mt19937 rng(9);
    std::normal_distribution<double> event(0.65, 0.2), none(0.45, 0.2);
    std::string text = "patient,outcome,score\n";
    for (int i = 0; i < 110; ++i) {
      // Each block of 11 cases begins with 4 events, so the 10 blocks make 40 events and 70
      // non-events. The P and Q expected by the tests that use this text follow from these
      // numbers.
      const bool e = i % 11 < 4;
      // A draw of 0.647 becomes 6.47, rounds to 6 and is stored as 0.6. The draws are not clamped,
      // so a score may lie below 0 or above 1.
      const double v = std::round((e ? event(rng) : none(rng)) * 10) / 10;
      text += "p" + std::to_string(i) + "," + (e ? "yes" : "no") + "," + std::to_string(v) + "\n";
    }
    return text;
  }
};

TEST_F(BatchData, ScoresGiveTheAnalysisOfTheirPointsWithTheirCounts) {
  write_text(dir_ / "s.csv", scores_text());
  // No -P or -Q is given, so both counts have to come from the scores file. The points written
  // here are the input of the second run, which is why this run must come first and succeed.
  const BatchRun scored = run_batch({"--scores", (dir_ / "s.csv").string(), "--outcome", "outcome", "--score", "score",
                                     "-N", "20", "--json", "--tables", "--out", (dir_ / "a").string(), "--write-points",
                                     (dir_ / "points.csv").string()});
  ASSERT_EQ(scored.status, 0) << scored.err;
  EXPECT_EQ(json_value(scored.out, "P"), "40");
  EXPECT_EQ(json_value(scored.out, "Q"), "70");
  EXPECT_EQ(json_value(scored.out, "cases"), "110");
  EXPECT_EQ(json_value(scored.out, "ties"), "true");
  EXPECT_NE(scored.err.find("tarvek-batch: warning: "), std::string::npos) << scored.err;
  EXPECT_NE(scored.err.find("the data's p-value is that of the null distribution given these ties"), std::string::npos)
      << scored.err;

  const BatchRun counted = run_batch({"-P", "40", "-Q", "70", "--data", (dir_ / "points.csv").string(), "-N", "20",
                                      "--json", "--tables", "--out", (dir_ / "b").string()});
  ASSERT_EQ(counted.status, 0) << counted.err;
  // The members are compared as printed text, so even a difference in the last digit fails.
  for (const char* key : {"data_auc", "p_value_auc", "ellipse_p_value", "regime"})
    EXPECT_EQ(json_value(scored.out, key), json_value(counted.out, key)) << key;
  // The cases' ties are known to the scores only: a smaller variance of U.
  EXPECT_EQ(json_value(scored.out, "null_distribution"), "\"ties\"");
  EXPECT_EQ(json_value(counted.out, "null_distribution"), "\"untied\"");
  // With ties the null distribution of U is narrower, so the same AUC lies further out in its tail
  // and gets the smaller p-value. A missing member would make std::stod throw, which fails the
  // test as well.
  EXPECT_LT(std::stod(json_value(scored.out, "data_p_value")), std::stod(json_value(counted.out, "data_p_value")));
  // The tables hold nothing that depends on the ties, so they must agree byte for byte. Comparing
  // inside EXPECT_TRUE keeps a failure from printing two whole tables.
  for (const char* table : {"out_field.csv", "out_CL.csv", "out_p.csv", "out_F1H1.csv", "out_k_F1H1.csv"})
    EXPECT_TRUE(read_all(dir_ / "a" / table) == read_all(dir_ / "b" / table)) << table;
  EXPECT_EQ(json_value(counted.out, "scores"), "null");
  EXPECT_EQ(json_value(counted.out, "ties"), "null");
}

TEST_F(BatchData, ScoresThatCannotServeWriteNothing) {
  write_text(dir_ / "s.csv", scores_text());
  write_text(dir_ / "bad.csv", "outcome,score\n1,0.5\n0,0.4\n0,n/a\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  };
  // The first two cases contradict the counts of s.csv, 40 and 70. The message must quote the
  // count as it was typed, hence 7e1.5 and not a converted number.
  const Case cases[] = {
      {"P given and different",
       {"--scores", "s.csv", "--outcome", "outcome", "--score", "score", "-P", "41"},
       "tarvek-batch: error: P is 40 (the events in the scores file \"{dir}/s.csv\") but was given as 41"},
      {"Q given and different",
       {"--scores", "s.csv", "--outcome", "outcome", "--score", "score", "-Q", "7e1.5"},
       "error: Q is 70 (the non-events in the scores file \"{dir}/s.csv\") but was given as 7e1.5"},
      {"a text score",
       {"--scores", "bad.csv"},
       "tarvek-batch: error: scores file \"{dir}/bad.csv\": line 4: the score"},
      {"a missing file", {"--scores", "none.csv"}, "error: scores file \"{dir}/none.csv\": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    // Words ending in .csv become paths in the test's folder. The output options are appended
    // afterwards, so their p.csv stays a relative name.
    for (const std::string& a : c.args) args.push_back(a.ends_with(".csv") ? (dir_ / a).string() : a);
    // Every kind of output is asked for at once, to show that a fault in the scores stops the run
    // before the output folder is even made.
    for (const char* more : {"--tables", "--zip", "all", "--write-points", "p.csv", "--json"}) args.push_back(more);
    args.push_back("--out");
    args.push_back((dir_ / "o").string());
    const BatchRun r = run_batch(args);
    EXPECT_EQ(r.status, 2);
    std::string err = c.err;
    // The 5 is the length of the placeholder {dir}. Each message must hold it, since replace
    // throws when find returns npos; only its first occurrence is replaced.
    err.replace(err.find("{dir}"), 5, dir_.string());
    EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o"));
    // The JSON is still printed when the run fails, with the error as its status.
    EXPECT_EQ(json_value(r.out, "status"), "\"error\"");
  }
  // The same counts in another notation agree.
  EXPECT_EQ(run_batch({"--scores", (dir_ / "s.csv").string(), "--outcome", "outcome", "--score", "score", "-P", "40.0",
                       "-Q", "7e1", "-N", "5"})
                .status,
            0);
}

// Asked for nothing, the answer is the plain text: the scored cases named,
// precise tails whole.
TEST_F(BatchData, PlainAnswerOfScoredCases) {
  // Both events, 0.9 and 0.6, score above both non-events, 0.1 and 0.4, so all 4 pairs are in
  // order and the AUC is 1.
  const BatchRun r = run_batch({"--scores", "-", "-N", "5", "--precise-tails"}, "y,s\n1,0.9\n0,0.1\n1,0.6\n0,0.4\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("P = 2, Q = 2, N = 5 (exact)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scored cases \"-\" (4): AUC 1.0, p-value 0.0\n"), std::string::npos) << r.out;
}

TEST_F(BatchData, ScoresFromStandardInput) {
  const BatchRun r = run_batch({"--scores", "-", "-N", "5", "--json"}, "y,s\n1,0.9\n0,0.1\n1,0.6\n0,0.4\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json_value(r.out, "data_auc"), "1.0");
  EXPECT_EQ(json_value(r.out, "ties"), "false");
  EXPECT_EQ(json_value(r.out, "tied_groups"), "0");
  // Four different scores leave nothing to warn about, so standard error must be empty.
  EXPECT_EQ(r.err, "");
}

// Below about 1e-16 the window's p-value is 0; the tail keeps its digits,
// and the tables stay the window's whatever the option. The references are
// whole-number counts of the U distribution in mpmath
// (tests/engine/reference/precise_tails.py); the normal approximation's
// tail here is 1.3e-56, ten orders of magnitude off.
TEST_F(BatchData, PreciseTailsInTheJsonNotInTheTables) {
  // With 300 and 300 the AUC has a standard deviation of sqrt(601 / (12 * 300 * 300)), about
  // 0.0236, so 0.873 lies almost 16 of them above one half.
  const std::vector<std::string> common = {"-P", "300", "-Q", "300", "--auc", "0.873", "-N", "10",
                                           "--json", "--tables"};
  // Each run gets its own folder below dir_, so that the tables of both still exist when they are
  // compared at the end.
  auto with = [&](std::vector<std::string> more, const std::string& out) {
    std::vector<std::string> args = common;
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("--out");
    args.push_back((dir_ / out).string());
    return run_batch(args);
  };
  const BatchRun window = with({}, "w");
  const BatchRun precise = with({"--precise-tails"}, "p");
  ASSERT_EQ(precise.status, 0) << precise.err;
  EXPECT_EQ(json_value(window.out, "p_value_auc"), "0.0");
  EXPECT_EQ(json_value(window.out, "precise_tails"), "false");
  // <missing> is json_value's answer for an absent key: without the option the logarithms are left
  // out, not printed as null.
  EXPECT_EQ(json_value(window.out, "p_value_auc_log10"), "<missing>");
  EXPECT_EQ(json_value(precise.out, "precise_tails"), "true");
  const double tail = std::stod(json_value(precise.out, "p_value_auc"));
  // The ratio is tested because a difference would prove nothing here: 0 itself lies within 1e-12
  // of a value near 4e-66.
  EXPECT_NEAR(tail / 4.1723563976232573e-66, 1.0, 1e-12);
  EXPECT_NEAR(std::stod(json_value(precise.out, "p_value_auc_log10")), -65.379618601753098, 1e-12);
  // The logarithms follow every other field.
  EXPECT_LT(precise.out.find("\"precise_tails\""), precise.out.find("\"p_value_auc_log10\""));
  EXPECT_LT(precise.out.find("\"p_value_auc_log10\""), precise.out.find("\"ellipse_p_value_log10\""));
  EXPECT_LT(precise.out.find("\"ellipse_p_value_log10\""), precise.out.find("\"data_p_value_log10\""));
  // This also guards the order checks above. An absent last key would give npos there, which is
  // greater than every position and would pass.
  EXPECT_EQ(json_value(precise.out, "data_p_value_log10"), "null");  // no data
  for (const char* table : {"out_field.csv", "out_CL.csv", "out_p.csv", "out_F1H1.csv", "out_k_F1H1.csv"})
    EXPECT_TRUE(read_all(dir_ / "w" / table) == read_all(dir_ / "p" / table)) << table;
}

// A tail below the double's range is not passed off as 0: its logarithm is
// in the JSON, the plain answer prints it from there, and a warning says so.
TEST_F(BatchData, PreciseTailsBelowTheDoublesRange) {
  // The tail is near 1e-355, while the smallest positive double is about 4.9e-324, so p_value_auc
  // can only be 0.0 in the JSON.
  const std::vector<std::string> args = {"-P", "1000", "-Q", "1000", "--auc", "0.95", "-N", "5", "--precise-tails"};
  std::vector<std::string> json_args = args;
  json_args.push_back("--json");
  const BatchRun json = run_batch(json_args);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json_value(json.out, "p_value_auc"), "0.0");
  // The logarithm leads to the digits expected below: -355.00595 is 0.99405 - 356, and 10 to the
  // power 0.99405 is about 9.8639, hence 9.8639e-356.
  EXPECT_NEAR(std::stod(json_value(json.out, "p_value_auc_log10")), -355.00595318558525, 1e-9);
  EXPECT_NE(json.out.find("p_value_auc is 9.86385806"), std::string::npos) << json.out;
  EXPECT_NE(json.err.find("warning: p_value_auc is 9.86385806"), std::string::npos) << json.err;
  EXPECT_NE(json.err.find("p_value_auc_log10 holds it whole"), std::string::npos) << json.err;

  const BatchRun plain = run_batch(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The leading digits and the exponent are looked for separately, which leaves the last digits of
  // the printed value open.
  EXPECT_NE(plain.out.find("p-value of AUC 0.95: 9.86385806"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("e-356\n"), std::string::npos) << plain.out;
}

// Rows of every kind: ok, warnings, critical, a bad cell, scores, a row that
// fails on its scores, a row with scores and data.
const char* const manifest_text =
    "P,Q,N,AUC,title,data,scores,out\n"
    "15,35,10,,first,,,a\n"
    "abc,35,10,,bad count,,,b\n"
    "8,12,10,0.3,\"warned, twice\",,,c\n"
    "8,12,ten,,bad N,,,d\n"
    ",,10,,scored,,s.csv,e\n"
    ",,10,,bad scores,,bad.csv,f\n"
    ",,10,,both,p.csv,s.csv,g\n"
    "20,30,10,0.9,last,,,h\n";

TEST_F(BatchData, ShardsMergeIntoTheUnshardedSummaryByteForByte) {
  write_text(dir_ / "s.csv", "y,s\n1,0.9\n0,0.1\n1,0.6\n0,0.6\n");
  write_text(dir_ / "bad.csv", "y,s\n1,0.9\n0,x\n");
  write_text(dir_ / "p.csv", "0.2,0.6\n");
  write_text(dir_ / "m.csv", manifest_text);
  const std::string m = (dir_ / "m.csv").string(), out = (dir_ / "o").string();
  const BatchRun whole = run_batch({"--manifest", m, "--out", out, "--jobs", "2", "--precise-tails"});
  // Some rows fail, so the run exits with 2, yet the summary must still be written and is the
  // reference for all the merges.
  EXPECT_EQ(whole.status, 2);
  const std::string unsharded = read_all(dir_ / "o/summary.csv");
  ASSERT_FALSE(unsharded.empty());
  EXPECT_NE(unsharded.find(",scored,"), std::string::npos);
  EXPECT_NE(unsharded.find("the row has both scores and a data file"), std::string::npos) << unsharded;

  // The manifest has 8 rows: one shard is the whole, 3 do not divide them evenly, and with 11 at
  // least three shards have no row and must still yield a summary that merges.
  for (int n : {1, 3, 8, 11}) {
    SCOPED_TRACE(n);
    std::vector<std::string> merge = {"--merge-summaries"};
    for (int k = 1; k <= n; ++k) {
      const std::string shard = std::to_string(k) + "/" + std::to_string(n);
      // The status is not checked, since a shard holding failing rows need not exit with 0. All
      // shards can share one output folder because the summary's name carries both k and n.
      run_batch({"--manifest", m, "--out", out, "--shard", shard, "--precise-tails"});
      merge.push_back((dir_ / "o" / ("summary-" + std::to_string(k) + "-of-" + std::to_string(n) + ".csv")).string());
    }
    // The first element is the option itself and has to stay in front, so only the file names are
    // reversed.
    std::reverse(merge.begin() + 1, merge.end());  // the order given does not matter
    merge.push_back("--out");
    merge.push_back((dir_ / "all.csv").string());
    const BatchRun merged = run_batch(merge);
    // A merge succeeds when the summaries fit together, even though rows recorded in them failed.
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_TRUE(read_all(dir_ / "all.csv") == unsharded) << read_all(dir_ / "all.csv");
  }
}

// A row whose only warning is the program's own (ties) is counted, and
// marked, as a row with warnings.
TEST_F(BatchData, ARowWarnedOfTiesCountsAsWithWarnings) {
  // One event and one non-event share the score 0.6, which makes the 2 tied cases of 4 in the
  // warning.
  write_text(dir_ / "s.csv", "y,s\n1,0.9\n0,0.1\n1,0.6\n0,0.6\n");
  write_text(dir_ / "m.csv", "scores,N\ns.csv,5\n");
  const BatchRun r = run_batch({"--manifest", (dir_ / "m.csv").string(), "--out", (dir_ / "o").string(), "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("row 1: warning: 2 of the 4 cases share their score"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 analyses: 0 ok, 1 with warnings, 0 failed"), std::string::npos) << r.err;
  EXPECT_EQ(json_value(r.out, "status"), "\"warning\"");
  // The leading newline ties the match to the start of a line, so it is row 1 itself that carries
  // the mark.
  EXPECT_TRUE(read_all(dir_ / "o/summary.csv").find("\n1,warning,0,") != std::string::npos);
}

TEST_F(BatchData, RowsNeverShareAPointsFile) {
  write_text(dir_ / "s.csv", "y,s\n1,0.9\n0,0.1\n");
  // The folders a and a/. are spelled differently but are the same place, so comparing the names
  // as text would miss the clash.
  write_text(dir_ / "m.csv", "scores,N,out\ns.csv,5,a\ns.csv,5,a/.\n");
  const BatchRun r = run_batch({"--manifest", (dir_ / "m.csv").string(), "--write-points", "points.csv", "--out",
                            (dir_ / "o").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tarvek-batch: row 2: error: the row would write to"), std::string::npos) << r.err;
  // Row 1 keeps its file although row 2 is refused. Its event at 0.9 is passed first, giving (0,
  // 1), then the non-event at 0.1, giving (1, 1).
  EXPECT_EQ(read_all(dir_ / "o/a/points.csv"), "false_alarm_rate,hit_rate\n0.0,1.0\n1.0,1.0\n");
}

TEST_F(BatchData, SummariesThatDoNotFitTogetherMergeIntoNothing) {
  write_text(dir_ / "m.csv", "P,Q,N\n15,35,5\n16,35,5\n17,35,5\n18,35,5\n");
  const std::string m = (dir_ / "m.csv").string(), out = (dir_ / "o").string();
  for (const char* shard : {"1/2", "2/2"}) run_batch({"--manifest", m, "--out", out, "--shard", shard});
  write_text(dir_ / "other.csv", "row,status\n1,ok\n");
  const std::string s1 = (dir_ / "o/summary-1-of-2.csv").string(), s2 = (dir_ / "o/summary-2-of-2.csv").string();
  // A summary cut after a whole row: rows 2 and then 4, the last one gone.
  const std::string whole = read_all(s2);
  ASSERT_EQ(whole.back(), '\n');
  // The search starts before the final newline and finds the one that ends the row before. For
  // "h\n2\n4\n" it starts at index 4, finds 3 and keeps "h\n2\n", a file that still looks
  // complete.
  write_text(dir_ / "cut.csv", whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1));
  // The shards of a manifest one row longer.
  write_text(dir_ / "m5.csv", "P,Q,N\n15,35,5\n16,35,5\n17,35,5\n18,35,5\n19,35,5\n");
  // Shard 2/2 of five rows also holds rows 2 and 4, so the row numbers alone would fit s1; only
  // the manifest's length gives it away.
  run_batch({"--manifest", (dir_ / "m5.csv").string(), "--out", (dir_ / "o5").string(), "--shard", "2/2"});
  const std::string longer = (dir_ / "o5/summary-2-of-2.csv").string();
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    const char* err;
  };
  // Rows are dealt out in turn: s1 holds rows 1 and 3, s2 rows 2 and 4. With s1 alone the merge
  // must still report row 4, beyond every row it has seen, so the number of rows has to be known
  // from the summary itself.
  const Case cases[] = {
      {"a shard missing", {s2},
       "rows 1, 3 are in none of the summaries (2 of the manifest's 4 rows missing); is a shard missing"},
      {"the last shard missing, its rows at the end", {s1}, "rows 2, 4 are in none of the summaries"},
      {"a summary cut after its last whole row", {s1, (dir_ / "cut.csv").string()},
       "row 4 is in none of the summaries (1 of the manifest's 4 rows missing)"},
      {"shards of two manifests", {s1, longer}, "comes from a manifest of 5 rows"},
      {"a shard twice", {s1, s2, s1}, "row 1 is in both"},
      {"another header", {s1, (dir_ / "other.csv").string()}, "has another header than"},
      {"a summary that cannot be read", {s1, (dir_ / "none.csv").string()}, "cannot read the summary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--merge-summaries"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    args.push_back("--out");
    args.push_back((dir_ / "all.csv").string());
    const BatchRun r = run_batch(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // All cases name the same output file, and none may create it, not even after reading some
    // good summaries.
    EXPECT_FALSE(fs::exists(dir_ / "all.csv"));
  }
}

}  // namespace
}  // namespace tarvek::batch
