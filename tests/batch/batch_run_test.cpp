// tarvek-batch as a process and its parts: standard input, JSON that a JSON
// reader takes, a manifest with bad rows among good ones, the pool that runs
// it, and no Tk among the libraries it loads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_main.h"
#include "batch/json_text.h"
#include "batch/manifest.h"
#include "batch/summary.h"
#include "batch/work_pool.h"
#include "run_program.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::run_program;

class BatchProcess : public testing::TempFolder {
 protected:
  // Runs tarvek-batch with `args`; its output and error streams land in files.
  int batch(std::vector<std::string> args, const std::string& stdin_file = "/dev/null") {
    args.insert(args.begin(), TARVEK_BATCH_PATH);
    return run_program({args, stdin_file, (dir_ / "stdout").string(), (dir_ / "stderr").string()});
  }
  std::string out() { return read_all(dir_ / "stdout"); }
  std::string err() { return read_all(dir_ / "stderr"); }
  // True when python's JSON reader takes the file.
  bool valid_json(const fs::path& file) {
    return run_program({{"python3", "-m", "json.tool", file.string()}, "/dev/null", (dir_ / "json_tool").string(),
                        (dir_ / "json_tool_err").string()}) == 0;
  }
};

TEST_F(BatchProcess, LinksNoTk) {
  ASSERT_EQ(run_program({{"ldd", TARVEK_BATCH_PATH}, "/dev/null", (dir_ / "ldd").string()}), 0);
  const std::string libs = read_all(dir_ / "ldd");
  EXPECT_NE(libs.find("libcairo"), std::string::npos) << libs;  // the listing is real
  EXPECT_EQ(libs.find("libtk"), std::string::npos) << libs;
  EXPECT_EQ(libs.find("libtcl"), std::string::npos) << libs;
}

TEST_F(BatchProcess, DataFromStandardInput) {
  write_text(dir_ / "points.csv", "0.2,0.6\n0.5,0.9\n");
  ASSERT_EQ(batch({"-P", "8", "-Q", "12", "--data", "-", "--json"}, (dir_ / "points.csv").string()), 0) << err();
  EXPECT_NE(out().find("\"data\": \"-\","), std::string::npos) << out();
  EXPECT_NE(out().find("\"data_auc\": 0.76,"), std::string::npos) << out();
  EXPECT_NE(out().find("\"regime\": \"exact\","), std::string::npos) << out();
  // Standard input that is not a data file fails as the window's reader does.
  write_text(dir_ / "picture", std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10));
  EXPECT_EQ(batch({"-P", "8", "-Q", "12", "--data", "-"}, (dir_ / "picture").string()), 2);
  EXPECT_EQ(err(),
            "tarvek-batch: error: data file \"-\": File format is not supported (else: calculate and plot without "
            "user's ROC data input)\n");
}

TEST_F(BatchProcess, JsonIsValidInEveryOutcome) {
  write_text(dir_ / "nan.csv", "0.2,nan\n0.5,0.9\n");
  const std::vector<std::vector<std::string>> cases = {
      {"-P", "15", "-Q", "35", "--title", "Quote \" backslash \\ tab \t newline \n é ₁"},
      {"-P", "abc", "-Q", "35", "--auc", "0.3"},                           // critical and a warning
      {"-P", "15", "-Q", "35", "--data", (dir_ / "nan.csv").string()},   // a result that is not a number
      {"-P", "3", "-Q", "4", "--tables", "--out", (dir_ / "t").string()},  // file names listed
  };
  for (auto args : cases) {
    SCOPED_TRACE(args[1]);
    args.push_back("--json");
    batch(args);
    write_text(dir_ / "summary.json", out());
    EXPECT_TRUE(valid_json(dir_ / "summary.json")) << out() << read_all(dir_ / "json_tool_err");
  }
  // Under the normal approximation the data AUC and its p-value are not numbers.
  batch({"-P", "15", "-Q", "35", "--data", (dir_ / "nan.csv").string(), "--json"});
  EXPECT_NE(out().find("\"data_auc\": null,"), std::string::npos) << out();
  EXPECT_NE(out().find("\"notes\": [\"data_auc is not a number\", \"data_p_value is not a number\"]"),
            std::string::npos)
      << out();
}

TEST_F(BatchProcess, ManifestBadRowsDoNotStopTheGoodOnes) {
  write_text(dir_ / "points.csv", "0.2,0.6\n0.5,0.9\n");
  write_text(dir_ / "m.csv",
             "P,Q,N,AUC,F1,H1,title,data,out\n"
             "15,35,20,,,,first,,a\n"
             "abc,35,20,,,,bad count,,b\n"
             "8,12,20,0.3,0.9,0.2,\"warned, swapped\",points.csv,c\n"
             "8,12,twenty,,,,bad N,,d\n"
             "8,12,20,,,,same folder as the first,,a\n"
             "8,12,20,,,,too many cells,,e,extra\n"
             "8,12,20,,,,missing data,none.csv,f\n");
  const int status = batch({"--manifest", (dir_ / "m.csv").string(), "--tables", "--jobs", "2", "--out",
                            (dir_ / "o").string(), "--json"});
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(fs::exists(dir_ / "o/a/out_p.csv"));
  EXPECT_TRUE(fs::exists(dir_ / "o/c/out_field.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "o/b"));
  EXPECT_FALSE(fs::exists(dir_ / "o/d"));
  const std::string e = err();
  EXPECT_NE(e.find("tarvek-batch: row 2: error: P must be positive integer\n"), std::string::npos) << e;
  EXPECT_NE(e.find("tarvek-batch: row 3: warning: User-defined AUC must have"), std::string::npos) << e;
  EXPECT_NE(e.find("tarvek-batch: row 4: error: N must be a whole number from 0 to 1000, not \"twenty\"\n"),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("tarvek-batch: row 5: error: the row would write to"), std::string::npos) << e;
  EXPECT_NE(e.find("tarvek-batch: row 6: error: the row has 10 cells but the header names 9 columns\n"),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("tarvek-batch: row 7: error: data file \"" + (dir_ / "none.csv").string() + "\": Filepath"),
            std::string::npos)
      << e;
  EXPECT_TRUE(e.ends_with("tarvek-batch: 7 analyses: 1 ok, 1 with warnings, 5 failed; summary in \"" +
                          (dir_ / "o/summary.csv").string() + "\"\n"))
      << e;

  const std::string summary = read_all(dir_ / "o/summary.csv");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = summary.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(summary.substr(at, end - at));
  ASSERT_EQ(lines.size(), 8u) << summary;
  EXPECT_EQ(lines[0], summary_csv_header().substr(0, summary_csv_header().size() - 1));
  EXPECT_TRUE(lines[1].starts_with("1,ok,0,15,35,20,0.51,0.65,0.75,first,,earth,normal,")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("2,error,2,,,,")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(",P must be positive integer")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("3,warning,0,8,12,20,0.51,0.2,0.9,\"warned, swapped\",")) << lines[3];
  EXPECT_NE(lines[3].find(",exact,"), std::string::npos) << lines[3];

  write_text(dir_ / "all.json", out());
  EXPECT_TRUE(valid_json(dir_ / "all.json")) << out();
  EXPECT_NE(out().find("\"row\": 7,"), std::string::npos);
}

// Progress only on a terminal: it is rewritten in place with "\r" and
// cleared before the rows' messages and the counts.
TEST_F(BatchProcess, ManifestProgressOnlyOnATerminal) {
  write_text(dir_ / "m.csv", "P,Q,N\n15,35,5\n8,12,5\n");
  for (bool terminal : {false, true}) {
    const std::string manifest = (dir_ / "m.csv").string(), out = (dir_ / "o").string();
    const char* argv[] = {"tarvek-batch", "--manifest", manifest.c_str(), "--out", out.c_str(), "--jobs", "1"};
    std::istringstream in;
    std::ostringstream o, e;
    EXPECT_EQ(batch_main(7, argv, {in, o, e, terminal}), 0);
    const std::string err = e.str();
    const std::string counts = "tarvek-batch: 2 analyses: 2 ok, 0 with warnings, 0 failed;";
    if (terminal) {
      EXPECT_TRUE(err.starts_with("\rtarvek-batch: ")) << err;
      EXPECT_NE(err.find("\rtarvek-batch: 2 of 2 analyses done"), std::string::npos) << err;
      EXPECT_NE(err.find("\r\033[K" + counts), std::string::npos) << err;
    } else {
      EXPECT_TRUE(err.starts_with(counts)) << err;
    }
  }
}

// A summary that never reached its reader is a failed write, not a success.
TEST_F(BatchProcess, JsonThatCannotBeWrittenFailsWithStatusOne) {
  write_text(dir_ / "m.csv", "P,Q,N\n15,35,5\n");
  const std::vector<std::vector<std::string>> cases = {
      {TARVEK_BATCH_PATH, "-P", "15", "-Q", "35", "-N", "5", "--json"},
      {TARVEK_BATCH_PATH, "--manifest", (dir_ / "m.csv").string(), "--out", (dir_ / "o").string(), "--json"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1]);
    EXPECT_EQ(run_program({args, "/dev/null", "/dev/full", (dir_ / "stderr").string()}), 1);
    EXPECT_NE(err().find("tarvek-batch: error: cannot write standard output\n"), std::string::npos) << err();
  }
}

TEST_F(BatchProcess, AnOutputFolderThatCannotBeMadeStillLeavesTheArchive) {
  write_text(dir_ / "taken", "a file, not a folder");
  EXPECT_EQ(batch({"-P", "15", "-Q", "35", "-N", "5", "--tables", "--figures", "png", "--out",
                   (dir_ / "taken").string(), "--zip", (dir_ / "all.zip").string()}),
            1);
  EXPECT_NE(err().find("Cannot create the folder \"" + (dir_ / "taken").string() + "\""), std::string::npos)
      << err();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "all.zip"));
}

// One row that runs out of memory fails alone: the rows after it still run
// and the summary is written. The address space is capped between what a
// small and what the finest lattice needs.
TEST_F(BatchProcess, ManifestRowOutOfMemoryFailsAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the cap allows";
#endif
  ASSERT_EQ(run_program({{"prlimit", "--version"}}), 0) << "prlimit (util-linux) is missing";
  write_text(dir_ / "m.csv", "P,Q,N,out\n15,35,5,a\n15,35,1000,b\n15,35,5,c\n");
  const int status = run_program({{"prlimit", "--as=47000000", TARVEK_BATCH_PATH, "--manifest",
                                   (dir_ / "m.csv").string(), "--jobs", "1", "--tables", "--out",
                                   (dir_ / "o").string()},
                                  "/dev/null",
                                  (dir_ / "stdout").string(),
                                  (dir_ / "stderr").string()});
  EXPECT_EQ(status, 2) << err();
  EXPECT_TRUE(fs::exists(dir_ / "o/a/out_field.csv"));
  EXPECT_TRUE(fs::exists(dir_ / "o/c/out_field.csv"));
  EXPECT_NE(err().find("tarvek-batch: row 2: error: "), std::string::npos) << err();  // memory or a thread
  EXPECT_NE(err().find("3 analyses: 2 ok, 0 with warnings, 1 failed"), std::string::npos) << err();
  EXPECT_TRUE(fs::exists(dir_ / "o/summary.csv"));
}

TEST_F(BatchProcess, ManifestThatIsNotCsvStopsBeforeAnyRow) {
  write_text(dir_ / "m.csv", "P,Q\n15,\"35\n");
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--tables", "--out", dir_.string()}), 2);
  EXPECT_NE(err().find("is not valid CSV"), std::string::npos) << err();
  write_text(dir_ / "m.csv", "P,Q,colour\n15,35,red\n");
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string()}), 2);
  EXPECT_NE(err().find("has a column \"colour\" that is none of P, Q, N, AUC, F1, H1, title, data, out"),
            std::string::npos)
      << err();
  EXPECT_FALSE(fs::exists(dir_ / "summary.csv"));
}

TEST_F(BatchProcess, ManifestCellsTakeTheCommandLineWhenEmpty) {
  BatchOptions defaults;
  defaults.analysis.resolution = 40;
  defaults.analysis.positives = "9";
  defaults.output.out_dir = dir_ / "base";
  defaults.output.tables = true;
  defaults.output.zip = "all";
  write_text(dir_ / "m.csv", "\xEF\xBB\xBFq,n,out,DATA\n35,,x,d.csv\n\"36\",\"7\",y,\n");
  const auto rows = read_manifest(dir_ / "m.csv", defaults);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].error, "");
  EXPECT_EQ(rows[0].analysis.positives, "9");
  EXPECT_EQ(rows[0].analysis.negatives, "35");
  EXPECT_EQ(rows[0].analysis.resolution, 40);
  EXPECT_EQ(rows[0].analysis.data, (dir_ / "d.csv").string());
  EXPECT_EQ(rows[0].output.out_dir, dir_ / "base/x");
  EXPECT_EQ(rows[0].output.zip, dir_ / "base/x/all");
  EXPECT_EQ(rows[1].analysis.negatives, "36");
  EXPECT_EQ(rows[1].analysis.resolution, 7);
  EXPECT_FALSE(rows[1].analysis.data);
}

TEST(JsonText, StringsAndNumbers) {
  EXPECT_EQ(json_string("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
  EXPECT_EQ(json_string("F₁ é"), "\"F₁ é\"");
  EXPECT_EQ(json_string("bad \xff byte \xe2\x82"), "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(json_string("\xed\xa0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");  // a surrogate is no text
  for (const char* good : {"0", "-0.0", "0.51", "1.0", "2.5e-05", "1e+16", "12", "-1.5E3"})
    EXPECT_TRUE(is_json_number(good)) << good;
  for (const char* bad : {"", "nan", "inf", "-inf", ".5", "1.", "01", "+1", "1e", "0x10", "1.0.0", "-"})
    EXPECT_FALSE(is_json_number(bad)) << bad;
}

TEST(Summary, CsvColumnsAreTheJsonFields) {
  const Summary s = row_error_summary(3, "broken");
  std::string header = "row,status,exit_status";
  for (const SummaryField& f : s.fields) header += "," + f.name;
  EXPECT_EQ(summary_csv_header(), header + ",messages\n");
  EXPECT_EQ(csv_cell("plain"), "plain");
  EXPECT_EQ(csv_cell("a, \"b\""), "\"a, \"\"b\"\"\"");
  EXPECT_EQ(csv_cell("two\nlines"), "\"two\nlines\"");
}

TEST(Summary, ResultsPrintAsTheResultsPanelPrintsThem) {
  EXPECT_EQ(result_text(3e-17), "0.0");
  EXPECT_EQ(result_text(2.5e-5), "2.5e-05");
  EXPECT_EQ(result_text(0.25), "0.25");
  EXPECT_EQ(result_text(0.45575116378314437), "0.4557511637831444");
}

TEST(WorkPool, EveryItemOnceOnTheThreadsAsked) {
  for (int jobs : {1, 2, 3, 8}) {
    std::vector<std::atomic<int>> seen(50);
    std::mutex m;
    std::set<std::size_t> threads;  // hashes: GCC 12 cannot order thread ids
    run_pool(50, jobs, [&](int i) {
      ++seen[static_cast<std::size_t>(i)];
      const std::lock_guard<std::mutex> lock(m);
      threads.insert(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
    EXPECT_LE(threads.size(), static_cast<std::size_t>(jobs));
  }
  run_pool(0, 4, [](int) { FAIL() << "no item to run"; });
}

TEST(WorkPool, AFailureStopsTheTakingOfItemsAndReachesTheCaller) {
  for (int jobs : {1, 4}) {
    std::atomic<int> ran{0};
    EXPECT_THROW(run_pool(1000, jobs,
                          [&](int i) {
                            ++ran;
                            if (i == 3) throw std::runtime_error("item 3");
                          }),
                 std::runtime_error);
    // On the caller alone nothing after the failed item runs.
    if (jobs == 1) {
      EXPECT_EQ(ran.load(), 4);
    }
  }
}

}  // namespace
}  // namespace tarvek::batch
