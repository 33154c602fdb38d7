// Curves compared by tarvek-batch, in the process: several scores of the same cases and one
// score in two groups, their JSON members, manifest columns and figure against DeLong's definition
// computed here pair by pair, the command lines and files refused, no variance, tiny tails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "batch/comparison_figure.h"
#include "batch/comparison_text.h"
#include "batch/manifest.h"
#include "batch_in_process.h"
#include "support/delong_definition.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

using LD = long double;

// The number after "key": in `text` from `from` on (the first such member).
double member(const std::string& text, const std::string& key, std::size_t from = 0) {
  // The tag holds both quotes, the colon and one space, so it depends on the JSON's spacing but
  // takes whole keys only: "se" does not match inside "auc_se", nor "p_value" inside
  // "p_value_log10".
  const std::string tag = "\"" + key + "\": ";
  const auto at = text.find(tag, from);
  // NaN makes each comparison it enters false, so a missing member fails the check that asked for
  // it.
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + tag.size(), nullptr);
}

// Where the object of a curve or a test begins: its first member's text.
std::size_t object_at(const std::string& json, const std::string& first) {
  const auto at = json.find(first);
  // The check does not stop the test. The position returned is then npos, from which member()
  // finds nothing and gives NaN, so its checks fail too instead of reading another object's
  // numbers.
  EXPECT_NE(at, std::string::npos) << first << " in\n" << json;
  return at;
}

// One row per case: outcome is 1 for an event and 0 for a non-event, and every column of score is
// as long as outcome. The columns stand in the order a, b, c in which csv_of() writes them.
struct Cases {
  std::vector<int> outcome;
  std::vector<std::vector<double>> score;  // [column][case]
};

// DeLong's AUCs and covariance by their definition, the cases split by outcome.
using Definition = testing::DelongDefinition;

// Three curves' chi-square from their two successive differences, the 2 × 2
// system written out.
LD chi2_of_three(const Definition& d) {
  // a and c are the variances of the two differences, AUC 0 − AUC 1 and AUC 1 − AUC 2. Each is the
  // sum of two variances less twice the covariance, because the curves share their cases.
  const LD a = d.s[0][0] - 2 * d.s[0][1] + d.s[1][1], c = d.s[1][1] - 2 * d.s[1][2] + d.s[2][2];
  // The covariance of the two differences. Curve 1 stands in both with opposite signs, hence the
  // minus before its variance.
  const LD b = d.s[0][1] - d.s[0][2] - d.s[1][1] + d.s[1][2];
  const LD d1 = d.auc[0] - d.auc[1], d2 = d.auc[1] - d.auc[2];
  // The differences times the inverse of the matrix [a b; b c] times the differences. It needs a·c
  // ≠ b², so it does not serve for curves without variance.
  return (c * d1 * d1 - 2 * b * d1 * d2 + a * d2 * d2) / (a * c - b * b);
}

// Each column is split in the same case order, so that position i among the events, or among the
// non-events, is the same case in every column. The covariances between curves rest on this
// pairing.
Definition definition(const Cases& c) {
  std::vector<std::vector<double>> events(c.score.size()), non_events(c.score.size());
  for (std::size_t r = 0; r < c.score.size(); ++r)
    for (std::size_t i = 0; i < c.outcome.size(); ++i) (c.outcome[i] ? events : non_events)[r].push_back(c.score[r][i]);
  return testing::delong_definition(events, non_events);
}

// Three correlated scores; the second has two decimals (ties), the third
// is written quoted so that its rows take the CSV parser's path.
Cases random_cases(unsigned seed, std::size_t count, double shift) {
  // A fixed seed repeats the same data on each run with one standard library. The standard leaves
  // normal_distribution's algorithm open, so the tests compute their expected values from the
  // cases instead of writing them down as constants.
  std::mt19937 rng(seed);
  std::normal_distribution<double> unit;
  Cases c;
  c.score.resize(3);
  for (std::size_t i = 0; i < count; ++i) {
    // About two cases in five are events, so the two classes differ in size and swapping them
    // would show.
    const int o = rng() % 5 < 2 ? 1 : 0;
    const double shared = unit(rng);
    c.outcome.push_back(o);
    // Rounded to the decimals that csv_of() prints. The quotient is the double nearest to the
    // decimal number, which is also what reading the printed text gives, so the program and the
    // definition work on equal values with equal ties.
    c.score[0].push_back(std::round((shared + o * shift + unit(rng) * 0.5) * 1e6) / 1e6);
    c.score[1].push_back(std::round((shared + o * shift * 0.6 + unit(rng) * 0.8) * 100) / 100);
    // This score takes nothing from shared: within one outcome it varies independently of the
    // other two, and only the shift by outcome links it to them.
    c.score[2].push_back(std::round((unit(rng) + o * shift * 0.3) * 1e6) / 1e6);
  }
  return c;
}

std::string csv_of(const Cases& c) {
  std::string text = "outcome,a,b,c\n";
  char line[128];
  for (std::size_t i = 0; i < c.outcome.size(); ++i) {
    // Cases 3, 10, 17 and so on get the quotes and the others do not, so one file mixes both kinds
    // of row and their results must fit together. The decimals must stay those of random_cases(),
    // or the file would hold other scores than the definition sees.
    std::snprintf(line, sizeof line, i % 7 == 3 ? "%d,%.6f,%.2f,\"%.6f\"\n" : "%d,%.6f,%.2f,%.6f\n", c.outcome[i],
                  c.score[0][i], c.score[1][i], c.score[2][i]);
    text += line;
  }
  return text;
}

constexpr double z95 = 1.959963984540054;  // two-sided 95 % normal quantile (mpmath)

// The bound is relative, with a small absolute part so that a wanted value of 0 can be met: for
// 0.8 it allows about 8e-13. A NaN fails it.
void expect_close(double got, LD want, const char* what) {
  EXPECT_LE(std::fabs(got - want), 1e-12 * std::fabs(want) + 1e-15) << what << ": " << got << " against "
                                                                    << static_cast<double>(want);
}

class Compare : public testing::TempFolder {};

// Every number is sought from the start of its own object, since the same keys come back for each
// curve and each pair. The scores are named once alone and once as a list, which must add up to
// the three curves a, b, c.
TEST_F(Compare, ScoresOfTheSameCasesAgainstTheDefinition) {
  const Cases cases = random_cases(11, 180, 0.9);
  write_text(dir_ / "c.csv", csv_of(cases));
  const BatchRun r = run_batch({"--scores", (dir_ / "c.csv").string(), "--outcome", "outcome", "--score", "a",
                                "--score", "b,c", "-N", "1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const Definition d = definition(cases);
  EXPECT_EQ(member(r.out, "conf_level"), 0.95);
  const char* names[] = {"a", "b", "c"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    const std::size_t at = object_at(r.out, std::string("{\"score\": \"") + names[k] + "\", \"group\": \"" +
                                                (dir_ / "c.csv").string() + "\"");
    // The diagonal of the covariance matrix holds each AUC's own variance.
    const LD se = std::sqrt(d.s[k][k]);
    expect_close(member(r.out, "auc", at), d.auc[k], "auc");
    expect_close(member(r.out, "auc_se", at), se, "auc_se");
    // 11 is the length of the text searched for, so ci is where the low end begins; strtod stops
    // at the comma after it.
    const std::size_t ci = r.out.find("\"auc_ci\": [", at) + 11;
    // The interval is cut off at 0, as an AUC cannot be less.
    expect_close(std::strtod(r.out.c_str() + ci, nullptr), std::max(0.0L, d.auc[k] - z95 * se), "auc_ci");
  }
  for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
    SCOPED_TRACE(std::string(names[a]) + " - " + names[b]);
    const std::size_t at = object_at(r.out, std::string("{\"a\": \"") + names[a] + "\", \"b\": \"" + names[b] + "\"");
    // The curves share their cases, so their covariance is taken off twice. Without that term this
    // would be the standard error for two separate groups.
    const LD diff = d.auc[a] - d.auc[b], se = std::sqrt(d.s[a][a] + d.s[b][b] - 2 * d.s[a][b]);
    expect_close(member(r.out, "difference", at), diff, "difference");
    expect_close(member(r.out, "se", at), se, "se");
    expect_close(member(r.out, "z", at), diff / se, "z");
    // The two-sided normal tail of z is erfc(|z|/√2). The bound here is absolute, so it says
    // little of very small p-values; those are checked through their logarithm in
    // PValuesBelowTheDoublesKeepTheirLogarithm.
    EXPECT_NEAR(member(r.out, "p_value", at), std::erfc(std::fabs(static_cast<double>(diff / se)) / std::sqrt(2.0)), 1e-12);
  }
  // Three curves: the chi-square of their two successive differences.
  const std::size_t at = object_at(r.out, "\"equal_auc_test\": {");
  // Three AUCs have two independent differences, hence two degrees of freedom.
  EXPECT_EQ(member(r.out, "df", at), 2);
  const LD chi2 = chi2_of_three(d);
  expect_close(member(r.out, "chi2", at), chi2, "chi2");
  EXPECT_EQ(r.out.find("unpaired_test"), std::string::npos);

  // The plain answer names every curve and comparison.
  const BatchRun plain = run_batch({"--scores", (dir_ / "c.csv").string(), "--score", "a,b,c", "-N", "1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* line : {"curves compared at the 95 % confidence level", "\"a\" - \"c\": difference",
                           "all 3 AUCs equal: chi-square"})
    EXPECT_NE(plain.out.find(line), std::string::npos) << line << " in\n" << plain.out;
}

// Two files of different sizes with no case in common: the test has to add the variances and use
// no covariance.
TEST_F(Compare, TwoGroupsUnpaired) {
  const Cases one = random_cases(3, 120, 1.0), two = random_cases(4, 90, 0.4);
  write_text(dir_ / "one.csv", csv_of(one));
  write_text(dir_ / "two.csv", csv_of(two));
  const BatchRun r = run_batch({"--scores", (dir_ / "one.csv").string(), "--scores", (dir_ / "two.csv").string(),
                                "--score", "b", "-N", "1", "--json", "--conf-level", "0.9"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // Column b is index 1 in both definitions, though it is the only score the command line names.
  const Definition d1 = definition(one), d2 = definition(two);
  const std::size_t at = object_at(r.out, "\"unpaired_test\": {");
  const LD diff = d1.auc[1] - d2.auc[1], se = std::sqrt(d1.s[1][1] + d2.s[1][1]);
  expect_close(member(r.out, "difference", at), diff, "difference");
  expect_close(member(r.out, "se", at), se, "se");
  // 18 is the length of the text searched for; the number read is the low end. It is checked with
  // the 90 % quantile, so an interval left at the default 95 % would fail.
  const std::size_t ci = r.out.find("\"difference_ci\": [", at) + 18;
  expect_close(std::strtod(r.out.c_str() + ci, nullptr), diff - 1.6448536269514722 * se, "difference_ci at 90 %");
  EXPECT_EQ(member(r.out, "conf_level"), 0.9);
  // The member stays, as an empty list: one score in each group leaves no pair on the same cases.
  EXPECT_NE(r.out.find("\"paired_tests\": []"), std::string::npos) << r.out;
}

TEST_F(Compare, RefusedCommandLines) {
  write_text(dir_ / "c.csv", csv_of(random_cases(5, 40, 1)));
  const std::string f = (dir_ / "c.csv").string();
  std::vector<std::string> many = {"--scores", f};
  // 21 different names, one more than allowed. The file has no such columns, so the refusal must
  // come from the count and not from a missing column or a name given twice.
  for (int i = 0; i < 21; ++i) many.insert(many.end(), {"--score", "s" + std::to_string(i)});
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--scores", f, "--score", "a,b,A"}, "--score: names \"A\" twice"},
      {{"--scores", f, "--score", "a", "--score", "a"}, "--score: names \"a\" twice"},
      {{"--scores", f, "--scores", f, "--scores", f}, "--scores: is given at most twice"},
      {{"--scores", f, "--scores", f, "--score", "a,b"}, "compares one score in two groups"},
      {{"--scores", f, "--conf-level", "0"}, "--conf-level: must be a number between 0 and 1"},
      {{"--scores", f, "--conf-level", "1"}, "--conf-level: must be a number between 0 and 1"},
      {{"--scores", f, "--conf-level", "95"}, "--conf-level: must be a number between 0 and 1"},
      {{"--scores", f, "--conf-level", "x"}, "--conf-level: must be a number between 0 and 1"},
      {{"-P", "3", "-Q", "4", "--conf-level", "0.9"}, "--conf-level: needs --scores"},
      {{"--manifest", f, "--scores", f, "--scores", f}, "--manifest: compares no groups"},
      {many, "at most 20 are compared at once"},
  };
  // Each refusal must end with status 2, give its reason on standard error and leave standard
  // output empty, so that no partial answer is taken for a result.
  for (const auto& c : cases) {
    const BatchRun r = run_batch(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << " in\n" << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Compare, RefusedFiles) {
  const struct {
    std::string text, says;
  } cases[] = {
      {"outcome,a,b\n1,0.5,0.2\n0,0.4,0.1\n", "has no column \"c\""},
      {"outcome,a,b,c\n1,0.5,0.2,0.1\n0,0.4,0.1,0.3\n1,0.6,0.3,n/a\n", "line 4: the score \"n/a\" of column \"c\" is not a number"},
      {"outcome,a,b,c\n1,0.5,0.2,0.1\n0,0.4,0.1,0.3\n1,0.6,0.3,\n", "line 4: the score of column \"c\" is empty"},
      {"outcome,a,b,c\n1,0.5,0.2,0.1\n0,0.4,0.1\n", "line 3: has 3 cells; the score column is missing"},
      {"outcome,a,b,c\n1,0.5,0.2,0.1\n1,0.4,0.1,0.2\n", "are all events"},
  };
  for (const auto& c : cases) {
    write_text(dir_ / "f.csv", c.text);
    const BatchRun r = run_batch({"--scores", (dir_ / "f.csv").string(), "--score", "a,b,c", "-N", "1", "--json"});
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << " in\n" << r.err;
    EXPECT_EQ(r.out.find("\"curves\""), std::string::npos);
  }
}

TEST_F(Compare, NoVarianceSaysTheTestIsUndefined) {
  // b separates the classes perfectly (every component 1); c is one value throughout.
  std::string text = "outcome,a,b,c\n";
  // Outcomes alternate, 15 of each. Score a runs through 0 to 6 whatever the outcome, so it does
  // vary and only b and c are without variance.
  for (int i = 0; i < 30; ++i)
    text += std::to_string(i % 2) + "," + std::to_string(i % 7) + "," + (i % 2 ? "9" : "1") + ",5\n";
  write_text(dir_ / "v.csv", text);
  const BatchRun r = run_batch({"--scores", (dir_ / "v.csv").string(), "--score", "a,b,c", "-N", "1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // A curve without variance still gets its AUC and an interval, which shrinks to the single point
  // 1.
  EXPECT_NE(r.out.find("\"score\": \"b\", \"group\": \"" + (dir_ / "v.csv").string() +
                       "\", \"auc\": 1.0, \"auc_se\": 0.0, \"auc_ci\": [1.0, 1.0]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"a\": \"b\", \"b\": \"c\", \"difference\": 0.5, \"se\": 0.0, \"z\": null, \"p_value\": null, "
                       "\"difference_ci\": [0.5, 0.5]}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("the difference of \\\"b\\\" and \\\"c\\\" has standard error 0: its test is undefined"),
            std::string::npos)
      << r.out;
  // The difference of b and c has variance 0, so the covariance matrix of the successive
  // differences has no inverse. The degrees of freedom are given all the same, and the run still
  // ends with status 0.
  EXPECT_NE(r.out.find("\"equal_auc_test\": {\"chi2\": null, \"df\": 2, \"p_value\": null}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the test that all 3 AUCs are equal is undefined"), std::string::npos);
}

// The many cases and the wide shift push z so high that the p-value itself rounds to 0 and only
// its logarithm can be checked.
TEST_F(Compare, PValuesBelowTheDoublesKeepTheirLogarithm) {
  const Cases cases = random_cases(8, 20000, 3.0);
  write_text(dir_ / "big.csv", csv_of(cases));
  const BatchRun r = run_batch({"--scores", (dir_ / "big.csv").string(), "--score", "a,c", "-N", "1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t at = object_at(r.out, "{\"a\": \"a\", \"b\": \"c\"");
  const double z = member(r.out, "z", at);
  // At z = 40 the two-sided p-value is about 1e-349, while the smallest positive double is about
  // 4.9e-324.
  ASSERT_GT(z, 40);  // far below the doubles
  EXPECT_EQ(member(r.out, "p_value", at), 0);
  // glibc's long double erfc, independent of the program's tails.
  const LD want = std::log10(std::erfc(static_cast<LD>(z) / std::sqrt(2.0L)));
  // The wanted value is computed from the z that the program printed, so this checks the tail
  // alone and not z again.
  EXPECT_LE(std::fabs(member(r.out, "p_value_log10", at) - want), 1e-12 * std::fabs(want));
  // The curve of a: its no-skill p-value below the doubles too.
  const std::size_t curve = object_at(r.out, "{\"score\": \"a\"");
  EXPECT_EQ(member(r.out, "p_value", curve), 0);
  EXPECT_LT(member(r.out, "p_value_log10", curve), -308);
}

}  // namespace
}  // namespace tarvek::batch

namespace tarvek::batch {
namespace {

// The number after `tag` in `text` (NaN when the tag is missing).
double after(const std::string& text, const std::string& tag) {
  // Like member(), but for the plain text of the summary's cells: the tag may be any text, and
  // strtod stops at whatever follows the number.
  const auto at = text.find(tag);
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + tag.size(), nullptr);
}

// Six significant digits, as the summary's lists print them.
void expect_six_digits(double got, LD want, const std::string& what) {
  // Rounding to six digits is off by at most 5e-6 of the value, the worst case being a number just
  // above a power of ten; 6e-6 leaves a little room.
  EXPECT_LE(std::fabs(got - want), 6e-6 * std::fabs(want) + 1e-12) << what << ": " << got << " against "
                                                                   << static_cast<double>(want);
}

// Splits a cell at "; ". An empty cell gives an empty list, not a list of one empty item.
std::vector<std::string> split_list(const std::string& cell) {
  std::vector<std::string> out;
  for (std::size_t start = 0; start < cell.size();) {
    // The last item has no separator after it, so find() gives npos and the cell's size is taken.
    // For "x; yz" the items start at 0 and 3; then start is 7, past the size of 5, and the loop
    // ends.
    const std::size_t end = std::min(cell.find("; ", start), cell.size());
    out.push_back(cell.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST_F(Compare, ManifestRowsNameSeveralScores) {
  const Cases cases = random_cases(21, 150, 0.8);
  write_text(dir_ / "c.csv", csv_of(cases));
  // Row 1 mixes both separators with spaces; row 5 takes the command line's scores.
  write_text(dir_ / "m.csv",
             "scores,score,out\n"
             "c.csv,\"a | b,c\",one\n"
             "c.csv,b,two\n"
             "c.csv,a|A,three\n"
             "c.csv,a||b,four\n"
             "c.csv,,five\n");
  const BatchRun r = run_batch({"--manifest", (dir_ / "m.csv").string(), "--out", (dir_ / "out").string(),
                                "--outcome", "outcome", "--score", "b,c", "-N", "1", "--jobs", "1"});
  // Rows three and four are refused, which sets the status of the whole run, yet the other rows
  // are still computed and all five stand in the summary.
  EXPECT_EQ(r.status, 2) << r.err;
  std::ifstream in(dir_ / "out" / "summary.csv");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto table = parse_csv(text, "summary");
  // The header and five rows, so that cell(1, …) is the manifest's first row.
  ASSERT_EQ(table.size(), 6u) << text;
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < table[0].size(); ++i) at[table[0][i]] = i;
  // Pins the names and the order of the last seven columns; the other checks find their column by
  // name.
  const std::vector<std::string> tail(table[0].end() - 7, table[0].end());
  EXPECT_EQ(tail, (std::vector<std::string>{"conf_level", "compare_curves", "compare_paired", "equal_auc_chi2",
                                            "equal_auc_p_value", "messages", "manifest_rows"}));
  auto cell = [&](std::size_t row, const char* name) { return table[row][at.at(name)]; };

  const Definition d = definition(cases);
  EXPECT_EQ(cell(1, "status"), "ok") << cell(1, "messages");
  EXPECT_EQ(cell(1, "conf_level"), "0.95");
  const char* names[] = {"a", "b", "c"};
  const std::vector<std::string> curves = split_list(cell(1, "compare_curves"));
  ASSERT_EQ(curves.size(), 3u) << cell(1, "compare_curves");
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(curves[k]);
    // Found at position 0 means that the item starts with the curve's name. Here and for the pairs
    // below, the order must be that of the row's score cell.
    EXPECT_EQ(curves[k].rfind(std::string(names[k]) + ": ", 0), 0u);
    const LD se = std::sqrt(d.s[k][k]);
    expect_six_digits(after(curves[k], ": "), d.auc[k], "auc");
    expect_six_digits(after(curves[k], "("), d.auc[k] - z95 * se, "interval's low end");
    // The high end is cut off at 1, the largest possible AUC.
    expect_six_digits(after(curves[k], " to "), std::min(1.0L, d.auc[k] + z95 * se), "interval's high end");
    EXPECT_NE(curves[k].find("), p-value "), std::string::npos);
  }
  const std::vector<std::string> pairs = split_list(cell(1, "compare_paired"));
  ASSERT_EQ(pairs.size(), 3u) << cell(1, "compare_paired");
  std::size_t i = 0;
  for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
    SCOPED_TRACE(pairs[i]);
    EXPECT_EQ(pairs[i].rfind(std::string(names[a]) + " - " + names[b] + ": ", 0), 0u);
    const LD diff = d.auc[a] - d.auc[b], se = std::sqrt(d.s[a][a] + d.s[b][b] - 2 * d.s[a][b]);
    expect_six_digits(after(pairs[i], ": "), diff, "difference");
    expect_six_digits(after(pairs[i], "("), diff - z95 * se, "difference's low end");
    expect_six_digits(after(pairs[i], " to "), diff + z95 * se, "difference's high end");
    expect_six_digits(after(pairs[i], "p-value "), std::erfc(std::fabs(static_cast<double>(diff / se)) / std::sqrt(2.0)),
                      "p-value");
    ++i;
  }
  // Full digits; two degrees of freedom: the chi-square's upper tail is exp(−x/2).
  const LD chi2 = chi2_of_three(d);
  expect_close(std::strtod(cell(1, "equal_auc_chi2").c_str(), nullptr), chi2, "chi2");
  // The bound is on the ratio, so that a small p-value is held to as many digits as a large one.
  EXPECT_LE(std::fabs(std::strtod(cell(1, "equal_auc_p_value").c_str(), nullptr) / std::exp(-chi2 / 2) - 1), 1e-12);

  // One score compares nothing: the columns stay empty.
  // Score b holds ties, which a row is warned of.
  EXPECT_EQ(cell(2, "status"), "warning") << cell(2, "messages");
  for (const char* name : comparison_column_names) EXPECT_EQ(cell(2, name), "") << name;
  EXPECT_EQ(cell(3, "status"), "error");
  EXPECT_NE(cell(3, "messages").find("score names \"A\" twice"), std::string::npos) << cell(3, "messages");
  EXPECT_NE(cell(4, "messages").find("score \"a||b\" has an empty name"), std::string::npos) << cell(4, "messages");
  for (std::size_t row : {3, 4})
    for (const char* name : comparison_column_names) EXPECT_EQ(cell(row, name), "") << name;
  // The command line's two scores: one pair, no chi-square.
  EXPECT_EQ(split_list(cell(5, "compare_curves")).size(), 2u);
  // The pair follows the order of the command line's list, b before c.
  EXPECT_EQ(cell(5, "compare_paired").rfind("b - c: ", 0), 0u) << cell(5, "compare_paired");
  EXPECT_EQ(cell(5, "equal_auc_chi2"), "");
}

}  // namespace
}  // namespace tarvek::batch

namespace tarvek::batch {
namespace {

// The Lf in the format needs a long double, which the parameter's type ensures also when a double
// is passed.
std::string three_decimals(LD v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3Lf", v);
  return buf;
}

// The trapezoid area under a curve's points.
LD area_under(const std::vector<double>& x, const std::vector<double>& y) {
  // The points must come in curve order. Tied scores of both classes make a sloping step, and the
  // trapezoid under it counts each tied pair as one half, as the definition of the AUC does; score
  // b has such ties. Fewer than two points give 0.
  LD area = 0;
  for (std::size_t i = 1; i < x.size(); ++i) area += (LD(x[i]) - x[i - 1]) * (LD(y[i]) + y[i - 1]) / 2;
  return area;
}

// The figure's curves are the scores' own (their areas are the AUCs of the
// definition) and its legend gives each one's AUC and interval.
TEST_F(Compare, FigureOfTheCurvesAgainstTheDefinition) {
  const Cases cases = random_cases(31, 140, 0.7);
  write_text(dir_ / "c.csv", csv_of(cases));
  AnalysisRequest request;
  // The request is filled in directly, without a command line: the first score goes into
  // scores_options and the further ones into more_score_columns, which together make the curves a,
  // b, c.
  request.resolution = 5;
  request.scores = (dir_ / "c.csv").string();
  request.scores_options.outcome_column = "outcome";
  request.scores_options.score_column = "a";
  request.more_score_columns = {"b", "c"};
  request.conf_level = 0.9;
  const AnalysisOutcome outcome = run_analysis(request, nullptr);
  ASSERT_TRUE(outcome.computed()) << outcome.engine_error;
  const std::optional<ComparisonFigure> fig = comparison_figure(outcome, 695, 600);
  ASSERT_TRUE(fig.has_value());
  std::size_t events = 0;
  for (int o : cases.outcome) events += o;
  EXPECT_EQ(fig->name, "ROC_compare_P" + std::to_string(events) + "_Q" + std::to_string(cases.outcome.size() - events));
  // The 695 asked for above becomes 6.95 inches, one hundred to the inch.
  EXPECT_DOUBLE_EQ(fig->figure.width_in, 6.95);
  const Definition d = definition(cases);
  const char* names[] = {"a", "b", "c"};
  for (std::size_t k = 0; k < 3; ++k) {
    const LD se = std::sqrt(d.s[k][k]), z90 = 1.6448536269514722L;  // mpmath
    const std::string label = std::string(names[k]) + ": AUC " + three_decimals(d.auc[k]) + ", 90% CI " +
                              three_decimals(d.auc[k] - z90 * se) + "\u2013" + three_decimals(d.auc[k] + z90 * se);
    // The curve is looked up by its full legend text, so finding it already proves the AUC and the
    // interval shown; the area below then proves that the label sits on the right curve.
    const figure::Polyline* line = nullptr;
    for (const figure::Artist& a : fig->figure.plot.artists)
      if (const auto* l = std::get_if<figure::Polyline>(&a); l && l->label == label) line = l;
    ASSERT_NE(line, nullptr) << label;
    EXPECT_LE(std::fabs(area_under(line->x, line->y) - d.auc[k]), 1e-12) << label;
  }
}

TEST_F(Compare, FiguresWrittenForSeveralCurvesOnly) {
  const Cases one = random_cases(41, 60, 1.0), two = random_cases(42, 50, 0.5);
  write_text(dir_ / "one.csv", csv_of(one));
  write_text(dir_ / "two.csv", csv_of(two));
  // The part of the file name for one group, its events and then its non-events. Two groups put
  // their parts one after the other, in the order of the command line.
  auto counts = [](const Cases& c) {
    std::size_t e = 0;
    for (int o : c.outcome) e += o;
    return "_P" + std::to_string(e) + "_Q" + std::to_string(c.outcome.size() - e);
  };
  const struct {
    std::vector<std::string> args;
    std::string name;  // empty: no comparison figure
  } cases[] = {
      {{"--scores", (dir_ / "one.csv").string(), "--score", "a,b"}, "ROC_compare" + counts(one)},
      {{"--scores", (dir_ / "one.csv").string(), "--scores", (dir_ / "two.csv").string(), "--score", "c"},
       "ROC_compare" + counts(one) + counts(two)},
      {{"--scores", (dir_ / "one.csv").string(), "--score", "a", "--conf-level", "0.9"}, ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    // A folder for each case, so that the files counted below are those of this run alone.
    const std::filesystem::path out = dir_ / ("out" + std::to_string(i++));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-N", "2", "--figures", "png,svg", "--out", out.string()});
    const BatchRun r = run_batch(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t compare_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
      compare_files += entry.path().filename().string().starts_with("ROC_compare");
    // A single curve has nothing to be compared with, even when a confidence level is given.
    if (c.name.empty()) {
      EXPECT_EQ(compare_files, 0u);
      continue;
    }
    // One file for each of the two formats and no others. file_size() throws when the file is
    // absent, so a wrong name fails the test as well.
    EXPECT_EQ(compare_files, 2u);
    for (const char* ext : {".png", ".svg"}) {
      EXPECT_GT(std::filesystem::file_size(out / (c.name + ext)), 1000u) << c.name << ext;
    }
  }
}

}  // namespace
}  // namespace tarvek::batch
