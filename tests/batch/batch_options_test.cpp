// The command line of tarvek-batch, option by option: a valid value, an
// invalid one and the option left out, each with its exit status and the
// message it prints. The whole program runs in the process.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch_in_process.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;

// Checks the command line of the batch program, mostly with tables of cases: words to pass, the
// exit status and a part of what must be printed. Whole runs go through run_batch, which keeps
// both output streams as text, while number parsing is also tested by calling parse_options and
// parse_figure_size directly, without running an analysis. Tests that need files write them into a
// temporary folder, whose path with_dir puts in place of a marker in the table. The last tests
// compare the plain answer with the JSON and the help text with the manual page.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  // In these cases 0 includes runs that only warn, 2 means refused options or input, and 1 an
  // output that could not be created.
  int status;
  const char* err;  // a part of standard error; "" means it must be empty
  // The nullptr default means that standard output is not checked at all.
  const char* out = nullptr;  // a part of standard output, when it matters
};

// The cases run from top to bottom in one folder, so files written by an earlier one are still
// there for the later ones. Similar values can be stopped at different stages: 1001 for the
// resolution breaks the option's range of 0 to 1000, whereas 0 is within it and is refused later
// with a message of its own. Likewise an AUC of 0.3 is replaced with a warning and status 0, but
// 1.5 ends the run with 2.
const OptionCase option_cases[] = {
    {"help", {"--help"}, 0, "", "Usage: tarvek-batch [OPTIONS]"},
    {"version", {"--version"}, 0, "", "tarvek-batch 2.0"},
    {"counts only", {"-P", "15", "-Q", "35"}, 0, ""},
    {"long names", {"--positives", "15", "--negatives", "35"}, 0, ""},
    {"P missing", {"-Q", "35"}, 2, "tarvek-batch: error: --positives (or --scores, or --manifest) is required\n"},
    {"Q missing", {"-P", "15"}, 2, "tarvek-batch: error: --negatives (or --scores, or --manifest) is required\n"},
    {"P without its value", {"-Q", "35", "-P"}, 2, "tarvek-batch: error: "},
    {"P written as a decimal whole number", {"-P", "15.0", "-Q", "35"}, 0, ""},
    {"P not a number", {"-P", "abc", "-Q", "35"}, 2, "tarvek-batch: error: P must be positive integer\n"},
    {"P not whole", {"-P", "2.5", "-Q", "35"}, 2, "tarvek-batch: error: P must be positive integer\n"},
    {"Q zero", {"-P", "15", "-Q", "0"}, 2, "tarvek-batch: error: Q must be positive integer\n"},
    {"both counts wrong, P first", {"-P", "x", "-Q", "y"}, 2,
     "error: P must be positive integer\ntarvek-batch: error: Q must be positive integer\n"},
    {"resolution", {"-P", "15", "-Q", "35", "-N", "20"}, 0, ""},
    {"resolution zero", {"-P", "15", "-Q", "35", "-N", "0"}, 2,
     "tarvek-batch: error: Resolution must be greater than 0\n"},
    {"resolution above the slider", {"-P", "15", "-Q", "35", "--resolution", "1001"}, 2,
     "error: --resolution: must be a whole number from 0 to 1000, not \"1001\""},
    {"resolution not a number", {"-P", "15", "-Q", "35", "-N", "fine"}, 2, "error: --resolution"},
    {"AUC", {"-P", "15", "-Q", "35", "--auc", "0.7"}, 0, ""},
    {"AUC below one half is replaced", {"-P", "15", "-Q", "35", "--auc", "0.3"}, 0,
     "tarvek-batch: warning: User-defined AUC must have a numerical value in the closed interval [0.5, 1] "
     "(else: use of default value)\n"},
    {"AUC not a number", {"-P", "15", "-Q", "35", "--auc", "abc"}, 2,
     "tarvek-batch: error: User-defined AUC must have a numerical value in the closed interval [0.5, 1]\n"},
    {"AUC above one", {"-P", "15", "-Q", "35", "--auc", "1.5"}, 2,
     "error: User-defined AUC must have a numerical value in the closed interval [0.5, 1]\n"},
    {"F1 out of range is replaced", {"-P", "15", "-Q", "35", "--f1", "1.5"}, 0,
     "tarvek-batch: warning: F₁ must have a numerical value in the closed interval [0, 1] (else: use of default value)\n"},
    {"F1 not a number", {"-P", "15", "-Q", "35", "--f1", "abc"}, 2,
     "tarvek-batch: error: F₁ must have a numerical value in the closed interval [0, 1]\n"},
    {"H1 below F1 swaps", {"-P", "15", "-Q", "35", "--h1", "0.5"}, 0,
     "tarvek-batch: warning: Value H1 must be greater than value F1 (else: input values inversion)\n"},
    {"H1 not a number", {"-P", "15", "-Q", "35", "--h1", "nan"}, 2,
     "error: H₁ must have a numerical value in the closed interval [0, 1]\n"},
    {"title", {"-P", "15", "-Q", "35", "--title", "Study A, 2024"}, 0, ""},
    {"title not UTF-8", {"-P", "15", "-Q", "35", "--title", "Caf\xe9", "--figures", "pdf,svg", "--out", "{dir}/t"}, 2,
     "tarvek-batch: error: --title: the title is not valid UTF-8\n"},
    {"data file", {"-P", "15", "-Q", "35", "--data", "{dir}/points.csv"}, 0, ""},
    {"data file missing", {"-P", "15", "-Q", "35", "--data", "{dir}/none.csv"}, 2,
     "error: data file \"{dir}/none.csv\": Filepath does not correspond to file (else: calculate and plot "
     "without user's ROC data input)\n"},
    {"data file of three columns", {"-P", "15", "-Q", "35", "--data", "{dir}/three.csv"}, 2,
     "Data dimensions are not correct (input data must have 2 cols, else: calculate and plot without user's ROC "
     "data input)\n"},
    {"view", {"-P", "15", "-Q", "35", "--view", "med"}, 0, ""},
    {"view unknown", {"-P", "15", "-Q", "35", "--view", "sky"}, 2, "error: --view: sky not in {earth,med,math}"},
    {"tables into a new folder", {"-P", "15", "-Q", "35", "--tables", "--out", "{dir}/new/folder"}, 0, ""},
    {"out folder below a file", {"-P", "15", "-Q", "35", "--tables", "--out", "{dir}/points.csv/x"}, 1,
     "tarvek-batch: error: Cannot create the folder \"{dir}/points.csv/x\": "},
    {"figures", {"-P", "15", "-Q", "35", "-N", "10", "--figures", "png,SVG", "--out", "{dir}"}, 0, ""},
    {"figure format unknown", {"-P", "15", "-Q", "35", "--figures", "png,bmp"}, 2,
     "error: --figures: unknown figure format \"bmp\"; the formats are eps, jpeg, jpg, pdf, pgf, png, ps, raw, "
     "rgba, svg, tif, tiff"},
    {"zip", {"-P", "15", "-Q", "35", "-N", "10", "--zip", "{dir}/all"}, 0, ""},
    {"zip named as another kind of file", {"-P", "15", "-Q", "35", "--zip", "{dir}/x.csv"}, 2,
     "tarvek-batch: error: --zip: the archive would be written as \"x.zip\"; give that name, or one without an "
     "extension, not \"{dir}/x.csv\"\n"},
    {"zip in capitals", {"-P", "15", "-Q", "35", "--zip", "{dir}/X.ZIP"}, 2, "would be written as \"X.zip\""},
    {"zip empty", {"-P", "15", "-Q", "35", "--zip", ""}, 2, "tarvek-batch: error: --zip: must not be empty\n"},
    {"out empty", {"-P", "15", "-Q", "35", "--tables", "--out", ""}, 2,
     "tarvek-batch: error: --out: must not be empty\n"},
    {"summary empty", {"--manifest", "{dir}/m.csv", "--summary", ""}, 2,
     "tarvek-batch: error: --summary: must not be empty\n"},
    {"zip below a file", {"-P", "15", "-Q", "35", "-N", "10", "--zip", "{dir}/points.csv/all.zip"}, 1,
     "tarvek-batch: error: Cannot save the archive \"{dir}/points.csv/all.zip\": "},
    {"size", {"-P", "15", "-Q", "35", "-N", "10", "--size", "320x240", "--figures", "png", "--out", "{dir}"}, 0,
     ""},
    {"size without height", {"-P", "15", "-Q", "35", "--size", "695"}, 2,
     "error: --size: the size must be WIDTHxHEIGHT in pixels, each from 16 to 10000 (for example 695x600), not "
     "\"695\""},
    {"size too small", {"-P", "15", "-Q", "35", "--size", "0x600"}, 2, "error: --size: "},
    {"json", {"-P", "15", "-Q", "35", "--json"}, 0, "", "\"p_value_auc\": 0.4557511637831444,"},
    {"manifest missing", {"--manifest", "{dir}/none.csv"}, 2,
     "tarvek-batch: error: cannot read the manifest \"{dir}/none.csv\""},
    {"jobs zero", {"--manifest", "{dir}/m.csv", "--jobs", "0"}, 2,
     "error: --jobs: must be a whole number from 1 to 256, not \"0\""},
    {"summary without manifest", {"-P", "15", "-Q", "35", "--summary", "s.csv"}, 2,
     "error: --summary: needs --manifest"},
    {"standard input for a manifest", {"--manifest", "{dir}/m.csv", "--data", "-"}, 2, "error: --data: "},
    {"scores", {"--scores", "{dir}/scores.csv", "-N", "5"}, 0, ""},
    {"scores with named columns and an event value",
     {"--scores", "{dir}/scores.csv", "--outcome", "Y", "--score", "s", "--positive", "1", "-N", "5"}, 0, ""},
    {"scores and data", {"--scores", "{dir}/scores.csv", "--data", "{dir}/points.csv"}, 2,
     "error: --scores: and --data both give the ROC points; give one"},
    {"outcome without scores", {"-P", "15", "-Q", "35", "--outcome", "y"}, 2,
     "error: --outcome: needs --scores (or a manifest with a scores column)"},
    {"points without scores", {"-P", "15", "-Q", "35", "--write-points", "p.csv"}, 2, "error: --write-points: needs"},
    {"positive empty", {"--scores", "{dir}/scores.csv", "--positive", ""}, 2, "error: --positive: must not be empty"},
    {"scores from standard input for a manifest", {"--manifest", "{dir}/m.csv", "--scores", "-"}, 2,
     "error: --scores: - (standard input) cannot serve the rows of a manifest"},
    {"precise tails", {"-P", "15", "-Q", "35", "--precise-tails", "--json"}, 0, "", "\"precise_tails\": true,"},
    {"shard", {"--manifest", "{dir}/m.csv", "--shard", "2/3", "--out", "{dir}/shards"}, 0,
     "1 analyses: 1 ok, 0 with warnings, 0 failed; summary in \"{dir}/shards/summary-2-of-3.csv\""},
    {"shard without manifest", {"-P", "15", "-Q", "35", "--shard", "1/2"}, 2, "error: --shard: needs --manifest"},
    {"shard beyond its count", {"--manifest", "{dir}/m.csv", "--shard", "3/2"}, 2,
     "error: --shard: must be K/N with whole numbers 1 <= K <= N <= 1000000, not \"3/2\""},
    {"shards beyond their limit", {"--manifest", "{dir}/m.csv", "--shard", "1/1000001"}, 2,
     "<= N <= 1000000, not \"1/1000001\""},
    {"shard zero", {"--manifest", "{dir}/m.csv", "--shard", "0/2"}, 2, "error: --shard: must be K/N"},
    {"shard not numbers", {"--manifest", "{dir}/m.csv", "--shard", "one/two"}, 2, "error: --shard: must be K/N"},
    {"merge without out", {"--merge-summaries", "{dir}/m.csv"}, 2, "error: --merge-summaries: needs --out FILE"},
    {"merge with counts", {"--merge-summaries", "{dir}/m.csv", "-P", "15", "--out", "{dir}/all.csv"}, 2,
     "error: --merge-summaries: is a run of its own"},
    {"unknown option", {"-P", "15", "-Q", "35", "--colour"}, 2,
     "tarvek-batch: error: The following argument was not expected: --colour\nRun with --help for more information.\n"},
};

// Replaces every marker, as a text may hold several. The search starts again from the beginning
// after each replacement, so the folder's path must not contain the marker itself or the loop
// would not end.
std::string with_dir(std::string s, const fs::path& dir) {
  for (auto at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}"))
    s.replace(at, 5, dir.string());
  return s;
}

// Adds nothing to TempFolder; it gives these tests their suite name and their folder dir_.
class BatchCommandLine : public testing::TempFolder {};

TEST_F(BatchCommandLine, EachOptionValidInvalidAndMissing) {
  // Besides being valid data, this file takes the place of a folder in the cases whose output path
  // goes on below it, which cannot be created.
  write_text(dir_ / "points.csv", "0.1,0.4\n0.3,0.7\n");
  write_text(dir_ / "three.csv", "0.1,0.4,1\n");
  // The header is y,S while one case asks for the columns Y and s, so that case passes only if
  // names are matched without regard to case.
  write_text(dir_ / "scores.csv", "y,S\n1,0.9\n0,0.2\n1,0.4\n");
  // Two rows are dealt to three shards in the case for --shard: shard 2/3 gets row 2 alone, hence
  // the expected count of 1 analysis.
  write_text(dir_ / "m.csv", "P,Q,N\n15,35,5\n8,12,5\n");
  for (const OptionCase& c : option_cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(with_dir(a, dir_));
    const BatchRun r = run_batch(args);
    // EXPECT and not ASSERT, so that one failing case does not hide the ones after it; the trace
    // above names the case.
    EXPECT_EQ(r.status, c.status);
    const std::string err = with_dir(c.err, dir_);
    // An empty text is contained in every string, so a search would prove nothing. These cases
    // demand an empty standard error instead, and an unexpected warning fails them.
    if (err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
    }
    // Unlike the error text, this one is used as written, so a marker for the folder would not be
    // replaced in it.
    if (c.out) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
  }
}

TEST_F(BatchCommandLine, FilesAskedForAreWrittenUnderTheirDefaultNames) {
  // The archive is named without an extension, and the program has to add .zip.
  const BatchRun r = run_batch({"-P", "15", "-Q", "35", "-N", "10", "--tables", "--figures", "png,pdf", "--out",
                           dir_.string(), "--zip", (dir_ / "all").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The set is compared whole, so an extra file fails as much as a missing one: 5 tables, 2
  // figures in 2 formats each and the archive make 10.
  EXPECT_EQ(names_in(), (std::set<std::string>{"out_field.csv", "out_CL.csv", "out_p.csv", "out_F1H1.csv",
                                                "out_k_F1H1.csv", "ROC_curve_P15_Q35.png", "Plot_075_065.png",
                                                "ROC_curve_P15_Q35.pdf", "Plot_075_065.pdf", "all.zip"}));
}

TEST_F(BatchCommandLine, FigureSizeTakesWidthAndHeight) {
  EXPECT_EQ(parse_figure_size("695x600"), (std::pair{695, 600}));
  // Both ends of the allowed range, 16 and 10000, are accepted, and so is a capital X. The list
  // below tries 15 and 10001, one step outside.
  EXPECT_EQ(parse_figure_size("16X10000"), (std::pair{16, 10000}));
  for (const char* bad : {"", "x", "695", "695x", "x600", "15x600", "695x10001", "695x600x2", "6.5x600",
                          "-695x600"})
    EXPECT_FALSE(parse_figure_size(bad)) << bad;
}

// Every number of the command line is read as the window reads its entries:
// decimal only, so a leading zero is no octal mark and 0x or 0b no prefix;
// an exponent and white space around the number are allowed.
TEST(BatchNumbers, OptionsAreReadAsDecimalNumbers) {
  // The expected resolution decides the kind of case. Without it the parse must fail; with it, an
  // empty jobs means only that jobs is not compared.
  struct Case {
    std::vector<std::string> args;
    std::optional<int> resolution, jobs;  // nullopt: a usage error
  };
  // The values show which base was used: 010 must give 10 and not the octal 8, and 0100 must give
  // 100 and not 64. The jobs cases expect a resolution of 100, the default, since they do not set
  // it. -0 is accepted as 0, because the parser's range includes 0.
  const Case cases[] = {
      {{"-N", "010"}, 10, {}},   {{"-N", "0100"}, 100, {}}, {{"-N", "0x10"}, {}, {}}, {{"-N", "0b1"}, {}, {}},
      {{"-N", "0o7"}, {}, {}},   {{"-N", "1e1"}, 10, {}},   {{"-N", "2.0E1"}, 20, {}}, {{"-N", " 20 "}, 20, {}},
      {{"-N", "20.5"}, {}, {}},  {{"-N", "-0"}, 0, {}},     {{"-N", "inf"}, {}, {}},  {{"-N", "nan"}, {}, {}},
      {{"-N", "1 0"}, {}, {}},   {{"-N", ""}, {}, {}},
      {{"--jobs", "010"}, 100, 10}, {{"--jobs", "0x2"}, {}, {}}, {{"--jobs", "0b1"}, {}, {}},
      {{"--jobs", "2e0"}, 100, 2},  {{"--jobs", " 3 "}, 100, 3}, {{"--jobs", "1.5"}, {}, {}},
  };
  for (const Case& c : cases) {
    // A manifest meets the demand for counts, scores or a manifest. Only the options are parsed
    // and no analysis is run, so m.csv need not exist.
    std::vector<std::string> args = {"tarvek-batch", "--manifest", "m.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
    // The pointers refer to the strings in args, so args must be complete before this loop and
    // stay unchanged until parse_options has returned.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const ParseOutcome parsed = parse_options(static_cast<int>(argv.size()), argv.data(), out, err);
    // On failure there are no options to look at, so the case ends after checking the status and
    // the message, whose wording is the same for --jobs and the resolution.
    if (!c.resolution) {
      EXPECT_FALSE(parsed.options);
      EXPECT_EQ(parsed.exit_status, 2);
      EXPECT_NE(err.str().find("must be a whole number from"), std::string::npos) << err.str();
      continue;
    }
    // ASSERT is needed here because the next lines dereference the options.
    ASSERT_TRUE(parsed.options) << err.str();
    EXPECT_EQ(parsed.options->analysis.resolution, *c.resolution);
    if (c.jobs) {
      EXPECT_EQ(parsed.options->jobs, *c.jobs);
    }
  }
  EXPECT_EQ(parse_figure_size("0695x0600"), (std::pair{695, 600}));
  // Each side is a number of its own with the same notation as the other options: 1e3 gives 1000
  // and 6E2 gives 600.
  EXPECT_EQ(parse_figure_size("1e3x6E2"), (std::pair{1000, 600}));
  EXPECT_EQ(parse_figure_size(" 695 x 600 "), (std::pair{695, 600}));
  EXPECT_EQ(parse_figure_size("+695x600"), (std::pair{695, 600}));
  // The x of a hexadecimal prefix is also the separator, so 0x10x600 must not pass as some other
  // size, and 600.5 is refused rather than rounded.
  for (const char* bad : {"0x10x600", "0b10000x600", "695x0x258", "0o20x600", "695x600.5"})
    EXPECT_FALSE(parse_figure_size(bad)) << bad;
}

// The counts and the AUC, F1 and H1 pass the window's own validation, which
// reads them by the same rules; the accepted values show in the JSON.
TEST(BatchNumbers, InputsAreReadAsTheWindowReadsThem) {
  struct Case {
    std::vector<std::string> args;
    const char* accepted;  // a part of the JSON; nullptr: a critical fault
  };
  // The comma at the end of each accepted text closes the number: "P": 10, cannot match a P of
  // 100. Refused values such as 0x28, which would be 40 in hexadecimal, must not be converted on
  // the quiet.
  const Case cases[] = {
      {{"-P", "010"}, "\"P\": 10,"},       {{"-P", "0x10"}, nullptr},          {{"-P", "0b1"}, nullptr},
      {{"-P", "1e1"}, "\"P\": 10,"},       {{"-P", " 12 "}, "\"P\": 12,"},     {{"-Q", "040"}, "\"Q\": 40,"},
      {{"-Q", "0x28"}, nullptr},            {{"-Q", "0b101"}, nullptr},          {{"-Q", "4.0e1"}, "\"Q\": 40,"},
      {{"-Q", "\t40\n"}, "\"Q\": 40,"},    {{"--auc", "00.70"}, "\"AUC\": 0.7,"}, {{"--auc", "0x0.b"}, nullptr},
      {{"--auc", "0b1"}, nullptr},          {{"--auc", "7e-1"}, "\"AUC\": 0.7,"}, {{"--auc", " 0.7 "}, "\"AUC\": 0.7,"},
      {{"--f1", "00.25"}, "\"F1\": 0.25,"}, {{"--f1", "0x0.4"}, nullptr},      {{"--f1", "0b0"}, nullptr},
      {{"--f1", "25E-2"}, "\"F1\": 0.25,"}, {{"--f1", " 0.25"}, "\"F1\": 0.25,"}, {{"--h1", "000.8"}, "\"H1\": 0.8,"},
      {{"--h1", "0x1"}, nullptr},           {{"--h1", "0b1"}, nullptr},          {{"--h1", "8e-1"}, "\"H1\": 0.8,"},
      {{"--h1", "0.8 "}, "\"H1\": 0.8,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
    std::vector<std::string> args = {"-N", "4", "--json"};
    // The counts that are not under test are filled in, so no option is given twice and a failure
    // can only come from the case's own value.
    if (c.args[0] != "-P") args.insert(args.end(), {"-P", "15"});
    if (c.args[0] != "-Q") args.insert(args.end(), {"-Q", "35"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BatchRun r = run_batch(args);
    if (c.accepted == nullptr) {
      EXPECT_EQ(r.status, 2);
      // A critical fault still prints the JSON, which reports it as level 2 beside the exit status
      // of 2.
      EXPECT_NE(r.out.find("\"fault_level\": 2"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find(c.accepted), std::string::npos) << r.out;
    }
  }
}

TEST_F(BatchCommandLine, CriticalFaultWritesNothing) {
  // The folder exists already, so only the five tables could appear in it, and the fault in P must
  // be found before the first one is written.
  const BatchRun r = run_batch({"-P", "0", "-Q", "35", "--tables", "--out", dir_.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(names_in().empty());
}

TEST_F(BatchCommandLine, DataOnStandardInputCountsLikeTheSameFile) {
  write_text(dir_ / "points.csv", "FPR;TPR\n0.2;0.6\n0.5;0.9\n");
  const BatchRun from_file = run_batch({"-P", "15", "-Q", "35", "--json", "--data", (dir_ / "points.csv").string()});
  // The same text as in the file, with a header line and semicolons, must be recognised when it
  // comes from standard input too.
  const BatchRun from_stdin = run_batch({"-P", "15", "-Q", "35", "--json", "--data", "-"}, "FPR;TPR\n0.2;0.6\n0.5;0.9\n");
  ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
  // With the corners (0, 0) and (1, 1) added, the trapezoids under the points have the areas 0.06,
  // 0.225 and 0.475, which sum to 0.76.
  EXPECT_NE(from_stdin.out.find("\"data_auc\": 0.76,"), std::string::npos) << from_stdin.out;
  // Cuts off everything before the member view, since the name of the data, a path in one run and
  // - in the other, is printed before it. The rest must be equal to the last digit.
  auto without_data_name = [](std::string s) { return s.substr(s.find("\"view\"")); };
  EXPECT_EQ(without_data_name(from_stdin.out), without_data_name(from_file.out));
}

// Asked for no file and no JSON, the program prints the answer itself: the
// Results panel's values, as the JSON prints them.
TEST_F(BatchCommandLine, NothingAskedForPrintsTheAnswer) {
  // Only the counts are given, so the text also fixes the defaults: N = 100, AUC 0.51 and the
  // point (0.65, 0.75). The first p-value can be checked by hand: the standard deviation is
  // sqrt(51 / (12 * 15 * 35)), about 0.09, so 0.51 lies 0.111 of them above one half, which leaves
  // a normal tail of 0.4558.
  const BatchRun plain = run_batch({"-P", "15", "-Q", "35"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out,
            "P = 15, Q = 35, N = 100 (normal approximation)\n"
            "p-value of AUC 0.51: 0.4557511637831444\n"
            "k-ellipse through (F₁, H₁) = (0.65, 0.75): AUC 0.5842842784513664, p-value 0.1744391137550212\n"
            "user's ROC data: no input file\n"
            "fault level 0 (no fault)\n");
  const BatchRun json = run_batch({"-P", "15", "-Q", "35", "--json"});
  // The same digits must appear in the JSON, so neither output may round differently from the
  // other.
  for (const char* value : {"0.4557511637831444", "0.5842842784513664", "0.1744391137550212"})
    EXPECT_NE(json.out.find(value), std::string::npos) << value;

  write_text(dir_ / "points.csv", "0.2,0.6\n0.5,0.9\n");
  // The AUC of 0.3 is replaced by the default 0.51, as the answer's second line shows. That raises
  // the fault level to 1 but leaves the exit status at 0. With 8 and 12 cases the answer says
  // exact where 15 and 35 gave the normal approximation.
  const BatchRun with_data = run_batch({"-P", "8", "-Q", "12", "--auc", "0.3", "--data", (dir_ / "points.csv").string()});
  EXPECT_EQ(with_data.status, 0);
  EXPECT_NE(with_data.out.find("P = 8, Q = 12, N = 100 (exact)\np-value of AUC 0.51: "), std::string::npos)
      << with_data.out;
  EXPECT_NE(with_data.out.find("user's ROC data \"" + (dir_ / "points.csv").string() + "\": AUC 0.76, p-value "),
            std::string::npos)
      << with_data.out;
  EXPECT_TRUE(with_data.out.ends_with("fault level 1 (altered values were used; see the warnings)\n"))
      << with_data.out;

  // Files asked for, or a critical fault: nothing on standard output.
  EXPECT_EQ(run_batch({"-P", "15", "-Q", "35", "-N", "5", "--tables", "--out", dir_.string()}).out, "");
  const BatchRun critical = run_batch({"-P", "0", "-Q", "35"});
  EXPECT_EQ(critical.status, 2);
  EXPECT_EQ(critical.out, "");
}

// The manual page is written by hand: every option --help lists must be in it.
TEST(BatchManualPage, NamesEveryOptionOfTheHelp) {
  const BatchRun help = run_batch({"--help"});
  const std::string page = testing::TempFolder::read_all(std::string(TARVEK_SOURCE_DIR) + "/packaging/tarvek-batch.1");
  ASSERT_FALSE(page.empty());
  int options = 0;
  // Walks through the help from one double hyphen to the next. Going on at + 2 skips the pair just
  // found, and a single hyphen inside a name does not start a new match.
  for (std::size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
    std::size_t end = at + 2;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have for bytes outside ASCII.
    while (end < help.out.size() && (std::isalnum(static_cast<unsigned char>(help.out[end])) || help.out[end] == '-'))
      ++end;
    std::string name = help.out.substr(at + 2, end - at - 2);
    // A double hyphen with no name after it is not an option and is not counted.
    if (name.empty()) continue;
    ++options;
    std::string in_man = "\\-\\-";
    // In the page's source every hyphen of an option is written with a backslash, so
    // --precise-tails has to be looked for as \-\-precise\-tails.
    for (char c : name) in_man += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(in_man), std::string::npos) << "--" << name;
  }
  // Guards the loop itself: if the help came out empty or in another form, no name would be
  // checked and the test would pass without this line.
  EXPECT_GE(options, 20);
}

}  // namespace
}  // namespace tarvek::batch
