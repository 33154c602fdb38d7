// tarvek-batch as a process and its parts: standard input, JSON that a JSON
// reader takes, a manifest with bad rows among good ones, the pool that runs
// it, and no Tk among the libraries it loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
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
#include "batch/comparison_text.h"
#include "batch/csv_rows.h"
#include "batch/json_text.h"
#include "batch/manifest.h"
#include "batch/spreadsheet_text.h"
#include "batch/summary.h"
#include "batch/work_pool.h"
#include "failing_allocator.h"
#include "run_program.h"
#include "support/source_date_env.h"
#include "support/temp_folder.h"
#include "support/zip_entries.h"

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
  EXPECT_TRUE(lines[2].ends_with(",P must be positive integer,7")) << lines[2];  // of 7 rows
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
      {TARVEK_BATCH_PATH, "-P", "15", "-Q", "35", "-N", "5"},  // the plain answer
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
  // A script that asked for JSON gets JSON: the refusal as one object.
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--json"}), 2);
  EXPECT_TRUE(valid_json(dir_ / "stdout")) << out();
  EXPECT_TRUE(out().starts_with("{\n  \"status\": \"error\",\n  \"exit_status\": 2,\n  \"errors\": [\"the manifest"))
      << out();
  EXPECT_NE(out().find("has a column \\\"colour\\\" that is none of"), std::string::npos) << out();
  write_text(dir_ / "m.csv", "P,Q\n15,35\n");
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--json", "--summary", (dir_ / "m.csv").string()}), 2);
  EXPECT_TRUE(valid_json(dir_ / "stdout")) << out();
  EXPECT_NE(out().find("would replace the manifest; nothing was run"), std::string::npos) << out();
}

TEST_F(BatchProcess, ManifestCellsTakeTheCommandLineWhenEmpty) {
  BatchOptions defaults;
  defaults.analysis.resolution = 40;
  defaults.analysis.positives = "9";
  defaults.output.out_dir = dir_ / "base";
  defaults.output.tables = true;
  defaults.output.zip = "all";
  write_text(dir_ / "m.csv",
             "\xEF\xBB\xBFq,n,out,DATA\n35,,x,d.csv\n\"36\",\"7\",y,\n37,010,z,\n38,0x10,w,\n39, 1e1 ,v,\n");
  const auto rows = read_manifest(dir_ / "m.csv", defaults);
  ASSERT_EQ(rows.size(), 5u);
  // N is read as the window reads its entries: decimal, spaces around allowed.
  EXPECT_EQ(rows[2].analysis.resolution, 10);
  EXPECT_EQ(rows[3].error, "N must be a whole number from 0 to 1000, not \"0x10\"");
  EXPECT_EQ(rows[4].analysis.resolution, 10);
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

// Two spellings of one folder or archive are one target: the later row
// fails instead of replacing the earlier row's files.
TEST_F(BatchProcess, ManifestRowsWithOneTargetUnderTwoSpellings) {
  fs::create_directories(dir_ / "o/real");
  fs::create_directory_symlink(dir_ / "o/real", dir_ / "o/link");
  fs::create_directory_symlink("not_yet", dir_ / "o/dangling");  // made by the first row
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool tables;  // else only the archive
  };
  const Case cases[] = {
      {"trailing separator", "same", "same/", true},
      {"dot and dot-dot", "same", "./x/../same/.", true},
      {"symbolic link", "real", "link", true},
      {"link to a folder the first row makes", "not_yet", "dangling", true},
      {"archive, trailing separator", "same", "same//", false},
      {"archive, symbolic link", "real", "link", false},
      {"distinct folders", "one", "two", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchOptions defaults;
    defaults.output.out_dir = dir_ / "o";
    defaults.output.tables = c.tables;
    if (!c.tables) defaults.output.zip = "all";
    write_text(dir_ / "m.csv", std::string("P,Q,out\n15,35,") + c.first + "\n15,35," + c.second + "\n");
    const auto rows = read_manifest(dir_ / "m.csv", defaults);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].error, "");
    if (std::string(c.name) == "distinct folders") {
      EXPECT_EQ(rows[1].error, "");
    } else {
      EXPECT_TRUE(rows[1].error.starts_with("the row would write to")) << rows[1].error;
      EXPECT_NE(rows[1].error.find("like row 1"), std::string::npos) << rows[1].error;
    }
  }
  // The whole program: the second row fails and the first row's files stay its own.
  write_text(dir_ / "m.csv", "P,Q,out\n15,35,real\n8,12,link/\n");
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--tables", "--out", (dir_ / "o").string(), "-N", "5"}),
            2);
  EXPECT_NE(err().find("row 2: error: the row would write to"), std::string::npos) << err();
  EXPECT_NE(read_all(dir_ / "o/real/out_p.csv").find(",15,35,"), std::string::npos);
}

// The summary never replaces a row's file nor the manifest: refused before
// any row runs when the target is known, after them for a figure's name.
TEST_F(BatchProcess, SummaryNeverReplacesARowsFileOrTheManifest) {
  fs::create_directories(dir_ / "o");
  fs::create_directory_symlink(dir_ / "o", dir_ / "link");
  write_text(dir_ / "m.csv", "P,Q\n15,35\n");
  const std::string m = (dir_ / "m.csv").string(), o = (dir_ / "o").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"a table", {"--tables", "--summary", o + "/out_p.csv"}, 2, "would replace a file of row 1"},
      {"a table through a link", {"--tables", "--summary", (dir_ / "link/./out_CL.csv").string()}, 2,
       "would replace a file of row 1"},
      {"the archive", {"--zip", "all", "--summary", o + "/all.zip"}, 2, "would replace a file of row 1"},
      {"the manifest", {"--summary", m}, 2, "would replace the manifest"},
      {"the manifest by default", {"--manifest", (dir_ / "summary.csv").string()}, 2, "would replace the manifest"},
      {"a figure", {"--figures", "png", "--summary", o + "/ROC_curve_P15_Q35.png"}, 1,
       "would replace the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "o");
    fs::create_directories(dir_ / "o");
    write_text(dir_ / "summary.csv", "P,Q\n15,35\n");
    const bool by_default = std::string(c.name) == "the manifest by default";
    std::vector<std::string> args = {"-N", "5", "--out", by_default ? dir_.string() : o};
    if (!by_default) args.insert(args.end(), {"--manifest", m});
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(batch(args), c.status) << err();
    EXPECT_NE(err().find(c.err), std::string::npos) << err();
    EXPECT_EQ(read_all(dir_ / "m.csv"), "P,Q\n15,35\n");
    EXPECT_EQ(read_all(dir_ / "summary.csv"), "P,Q\n15,35\n");
    if (c.status == 2) {
      EXPECT_TRUE(names_in(dir_ / "o").empty());
    }
  }
  const std::string png = read_all(dir_ / "o/ROC_curve_P15_Q35.png");
  EXPECT_TRUE(png.starts_with("\x89PNG")) << png.substr(0, 20);
}

// A title cell that is no UTF-8 fails its row before anything is drawn.
TEST_F(BatchProcess, ManifestTitleThatIsNotUtf8FailsItsRow) {
  write_text(dir_ / "m.csv", "P,Q,title,out\n15,35,Caf\xe9,a\n15,35,Caf\xc3\xa9,b\n15,35,\xc0\xaf,c\n15,35,\xed\xa0\x80,d\n");
  const auto rows = read_manifest(dir_ / "m.csv", BatchOptions{});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].error, "the title is not valid UTF-8");
  EXPECT_EQ(rows[1].error, "");
  EXPECT_EQ(rows[2].error, "the title is not valid UTF-8");  // an overlong slash
  EXPECT_EQ(rows[3].error, "the title is not valid UTF-8");  // a surrogate
  EXPECT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--figures", "pdf", "--out", (dir_ / "o").string(),
                   "-N", "5"}),
            2);
  EXPECT_NE(err().find("row 1: error: the title is not valid UTF-8\n"), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(dir_ / "o/a"));
  EXPECT_TRUE(fs::exists(dir_ / "o/b/ROC_curve_P15_Q35.pdf"));
}

// The JSON lists every file the run left, a PGF file's images included.
TEST_F(BatchProcess, JsonListsEveryFileWritten) {
  const fs::path o = dir_ / "o";
  ASSERT_EQ(batch({"-P", "15", "-Q", "35", "-N", "5", "--tables", "--figures", "pgf,png", "--zip", (o / "all").string(),
                   "--out", o.string(), "--json"}),
            0)
      << err();
  std::set<std::string> listed;
  const std::string json = out();
  const std::size_t from = json.find("\"files\": ["), to = json.find(']', from);
  ASSERT_NE(from, std::string::npos) << json;
  for (std::size_t at = json.find('"', from + 10); at < to; at = json.find('"', json.find('"', at + 1) + 1))
    listed.insert(fs::path(json.substr(at + 1, json.find('"', at + 1) - at - 1)).filename().string());
  EXPECT_EQ(listed, names_in(o));
  EXPECT_TRUE(listed.count("ROC_curve_P15_Q35-img0.png")) << json;
}

// A manifest is read in pieces with its lines bounded: a source without
// line breaks fails at the bound, not when memory runs out.
TEST_F(BatchProcess, ManifestLinesAreBounded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the cap allows";
#endif
  ASSERT_EQ(run_program({{"prlimit", "--version"}}), 0) << "prlimit (util-linux) is missing";
  const std::string limit = "--as=" + std::to_string(400 << 20);
  const auto run = [&](const std::string& manifest) {
    return run_program({{"prlimit", limit, TARVEK_BATCH_PATH, "--manifest", manifest, "--out", (dir_ / "o").string()},
                        "/dev/null",
                        (dir_ / "stdout").string(),
                        (dir_ / "stderr").string()});
  };
  EXPECT_EQ(run("/dev/zero"), 2);
  EXPECT_EQ(err(), "tarvek-batch: error: the manifest \"/dev/zero\" has a line longer than 1048576 bytes (line 1)\n");
  write_text(dir_ / "long.csv", "P,Q,title\n15,35,a\r\n15,35," + std::string(max_csv_line_bytes, 'x') + "\n");
  EXPECT_EQ(run((dir_ / "long.csv").string()), 2);
  EXPECT_NE(err().find("has a line longer than 1048576 bytes (line 3)"), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(dir_ / "o"));
  // A long title within the bound is a title like any other.
  write_text(dir_ / "long.csv", "P,Q,N,title\n15,35,5," + std::string(100000, 'x') + "\n");
  EXPECT_EQ(run((dir_ / "long.csv").string()), 0) << err();
}

// libcsv's callbacks are C frames' callees: a failing allocation in them is
// kept and thrown once libcsv has returned, as bad_alloc and nothing else.
TEST(CsvRows, AFailingAllocationInACallbackReachesTheCallerAsBadAlloc) {
  const std::string text = "P,Q,title\n15,35,\"a, b\"\n8,12,c\n";
  const std::vector<std::vector<std::string>> whole = parse_csv(text, "m.csv");
  ASSERT_EQ(whole.size(), 3u);
  testing::arm_allocation_failure(-1);
  parse_csv(text, "m.csv");
  const long total = testing::disarm_allocation_failure().allocations;
  ASSERT_GT(total, 5);
  int failures = 0;
  for (long n = 0; n < total; ++n) {
    testing::arm_allocation_failure(n);
    try {
      const auto rows = parse_csv(text, "m.csv");
      const testing::AllocationCount count = testing::disarm_allocation_failure();
      EXPECT_FALSE(count.failed) << "allocation " << n;
      EXPECT_EQ(rows, whole);
    } catch (const std::bad_alloc&) {
      testing::disarm_allocation_failure();
      ++failures;
    } catch (...) {
      testing::disarm_allocation_failure();
      ADD_FAILURE() << "allocation " << n << " escaped as another exception";
    }
  }
  EXPECT_GT(failures, 0);
}

// With SOURCE_DATE_EPOCH every file is the same bytes run after run: the
// dated formats carry that date, the archive's entries too.
TEST_F(BatchProcess, SourceDateMakesEveryFileReproducible) {
  const testing::SourceDateEnv date("1700000000");
  for (const char* run : {"a", "b"}) {
    ASSERT_EQ(batch({"-P", "15", "-Q", "35", "-N", "5", "--tables", "--figures", "png,pdf,ps,eps,svg,pgf,jpeg,tif,raw",
                     "--zip", (dir_ / run / "all").string(), "--out", (dir_ / run).string()}),
              0)
        << err();
  }
  const std::set<std::string> names = names_in(dir_ / "a");
  EXPECT_EQ(names.size(), 32u);  // 5 tables, 9 formats of 2 figures, 8 PGF images, the archive
  EXPECT_EQ(names, names_in(dir_ / "b"));
  for (const std::string& name : names) EXPECT_TRUE(read_all(dir_ / "a" / name) == read_all(dir_ / "b" / name)) << name;
  EXPECT_NE(read_all(dir_ / "a/Plot_075_065.pdf").find("/CreationDate (20231114221320Z)"), std::string::npos);
  EXPECT_NE(read_all(dir_ / "a/Plot_075_065.eps").find("%%CreationDate: Tue Nov 14 22:13:20 2023\n"),
            std::string::npos);
  for (const auto& [name, entry] : testing::read_zip(dir_ / "a/all.zip")) EXPECT_EQ(entry.mtime, 1700000000) << name;

  // A date that is not a count of seconds fails before anything is written.
  const testing::SourceDateEnv wrong("2023-11-14");
  EXPECT_EQ(batch({"-P", "15", "-Q", "35", "--tables", "--out", (dir_ / "c").string()}), 2);
  EXPECT_EQ(err(),
            "tarvek-batch: error: SOURCE_DATE_EPOCH must be a whole number of seconds since 1970-01-01 00:00 UTC, "
            "from 0 to 253402300799, not \"2023-11-14\"\n");
  EXPECT_FALSE(fs::exists(dir_ / "c"));
  EXPECT_EQ(batch({"-P", "15", "-Q", "35", "-N", "5"}), 0);  // no file: no date needed
}

// Every entry below `folder` whose name starts with a dot: a temporary file
// or a work folder left behind.
std::vector<std::string> hidden_entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().starts_with(".")) out.push_back(e.path().string());
  return out;
}

// Waits up to 30 s for `file` to exist.
bool appears(const fs::path& file) {
  for (int i = 0; i < 6000; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class BatchSignals : public BatchProcess {
 protected:
  static constexpr int rows = 60;
  void SetUp() override {
    BatchProcess::SetUp();
    std::string m = "P,Q,N,out\n";
    for (int i = 0; i < rows; ++i) m += "15,35,20,r" + std::to_string(i) + "\n";
    write_text(dir_ / "m.csv", m);
  }
  std::vector<std::string> manifest_run(const fs::path& out, const std::string& manifest = "m.csv") {
    return {TARVEK_BATCH_PATH, "--manifest", (dir_ / manifest).string(), "--zip", "all", "--tables", "--size",
            "160x140", "--jobs", "2", "--out", out.string()};
  }
  // Rows again, into the same folders: those that `summary` says were cut
  // short and the first that was not run (the first three without `summary`).
  int run_again(const fs::path& out, const std::vector<std::vector<std::string>>& summary = {}) {
    std::string m = "P,Q,N,out\n";
    bool first_not_run = true;
    for (std::size_t i = 1; i < summary.size(); ++i) {
      const bool not_run = summary[i][1] == "not run";
      if (summary[i][1] == "interrupted" || (not_run && first_not_run))
        m += "15,35,20,r" + std::to_string(i - 1) + "\n";
      if (not_run) first_not_run = false;
    }
    if (summary.empty()) m += "15,35,20,r0\n15,35,20,r1\n15,35,20,r2\n";
    write_text(dir_ / "again.csv", m);
    return testing::run_program(
        {manifest_run(out, "again.csv"), "/dev/null", (dir_ / "stdout").string(), (dir_ / "stderr").string()});
  }
  pid_t start(const std::vector<std::string>& args) {
    return testing::start_program({args, "/dev/null", (dir_ / "stdout").string(), (dir_ / "stderr").string()});
  }
};

// SIGINT or SIGTERM in the middle of a manifest with archives: no row is
// begun after it, the running rows stop between files, the counts so far and
// the summary are written, the status is 130 or 143, and nothing is left
// behind, so the same manifest runs again at once.
TEST_F(BatchSignals, InterruptedManifestLeavesNoDebrisAndReportsTheCounts) {
  int trial = 0;
  for (int signal : {SIGINT, SIGTERM, SIGINT, SIGTERM, SIGINT, SIGTERM}) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const fs::path out = dir_ / ("o" + std::to_string(trial));
    const pid_t pid = start(manifest_run(out));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(appears(out / "r0/all.zip"));
    // Each trial strikes at another point of the rows' work.
    std::this_thread::sleep_for(std::chrono::milliseconds(17 * trial++));
    ASSERT_EQ(::kill(pid, signal), 0);
    const testing::ProgramEnd end = testing::wait_program(pid);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 128 + signal) << err();
    EXPECT_EQ(hidden_entries(out), std::vector<std::string>{});
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_NE(err().find("tarvek-batch: interrupted by " + name + ": 60 analyses: "), std::string::npos) << err();
    EXPECT_NE(err().find(" not run; summary in \"" + (out / "summary.csv").string() + "\"\n"), std::string::npos)
        << err();
    const auto summary = parse_csv(read_all(out / "summary.csv"), "summary");
    ASSERT_EQ(summary.size(), rows + 1u);
    int not_run = 0;
    for (std::size_t i = 1; i < summary.size(); ++i) {
      const std::string& status = summary[i][1];
      const fs::path archive = out / ("r" + std::to_string(i - 1)) / "all.zip";
      if (status == "ok") {
        EXPECT_EQ(testing::read_zip(archive).size(), 7u);
      } else if (status == "not run") {
        ++not_run;
        EXPECT_FALSE(fs::exists(archive.parent_path())) << archive;
      } else {
        EXPECT_EQ(status, "interrupted");
        EXPECT_EQ(summary[i][2], std::to_string(128 + signal));
      }
    }
    EXPECT_GT(not_run, 0);
    // The rows it did not finish, once more into the folders it left: they run through.
    EXPECT_EQ(run_again(out, summary), 0) << err();
    EXPECT_EQ(hidden_entries(out), std::vector<std::string>{});
  }
}

// A work folder left by a killed run (SIGKILL cannot be caught), under the
// window's name or a unique one, never blocks a later run.
TEST_F(BatchSignals, WorkFoldersOfAKilledRunNeverBlockTheNextOne) {
  const fs::path out = dir_ / "o";
  fs::create_directories(out / "r1/.all");         // the window's name for the work folder of all.zip
  fs::create_directories(out / "r2/.all.Ab12Cd");  // a unique one
  const pid_t pid = start(manifest_run(out));
  ASSERT_TRUE(appears(out / "r0/all.zip"));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_EQ(testing::wait_program(pid).signal, SIGKILL);
  EXPECT_EQ(run_again(out), 0) << err();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(testing::read_zip(out / ("r" + std::to_string(i)) / "all.zip").size(), 7u);
  EXPECT_TRUE(fs::is_directory(out / "r1/.all"));  // not ours to remove
  EXPECT_TRUE(fs::is_directory(out / "r2/.all.Ab12Cd"));
}

// One analysis stopped by a signal: status 143, the files written so far
// whole, nothing hidden left.
TEST_F(BatchSignals, InterruptedSingleRunKeepsOnlyWholeFiles) {
  const fs::path out = dir_ / "o";
  const pid_t pid = start({TARVEK_BATCH_PATH, "-P", "15", "-Q", "35", "-N", "300", "--tables", "--figures",
                           "png,pdf,svg,eps,ps,tif,jpeg", "--zip", (out / "all").string(), "--out", out.string()});
  ASSERT_TRUE(appears(out));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(testing::wait_program(pid).exit_status, 143) << err();
  EXPECT_NE(err().find("tarvek-batch: interrupted by SIGTERM; "), std::string::npos) << err();
  EXPECT_EQ(hidden_entries(out), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(out / "all.zip")) << "the archive comes last";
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
  // The comparison's compact columns stand for the JSON's own members.
  for (const char* name : comparison_column_names) header += std::string(",") + name;
  EXPECT_EQ(summary_csv_header(), header + ",messages,manifest_rows\n");
  EXPECT_EQ(csv_cell("plain"), "plain");
  EXPECT_EQ(csv_cell("a, \"b\""), "\"a, \"\"b\"\"\"");
  EXPECT_EQ(csv_cell("two\nlines"), "\"two\nlines\"");
}

// Text cells a spreadsheet would run as a formula get its text mark; numbers
// and the JSON keep their text.
TEST_F(BatchProcess, SummaryTextCellsAreNeverFormulas) {
  write_text(dir_ / "m.csv",
             "P,Q,N,title\n15,35,5,=1+2\n15,35,5,+1\n15,35,5,-x\n15,35,5,@SUM(A1)\n15,35,5,=\n"
             "15,35,5,\"=HYPERLINK(\"\"http://a\"\",\"\"b\"\")\"\n15,35,5,a=b\n");
  ASSERT_EQ(batch({"--manifest", (dir_ / "m.csv").string(), "--out", (dir_ / "o").string(), "--json"}), 0) << err();
  const auto table = parse_csv(read_all(dir_ / "o/summary.csv"), "summary");
  ASSERT_EQ(table.size(), 8u);
  const auto title = std::find(table[0].begin(), table[0].end(), "title") - table[0].begin();
  const char* expected[] = {"'=1+2", "'+1", "'-x", "'@SUM(A1)", "'=", "'=HYPERLINK(\"http://a\",\"b\")", "a=b"};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(table[i + 1][title], expected[i]);
  EXPECT_NE(out().find("\"title\": \"=1+2\","), std::string::npos) << out();

  // A title loses its white space at both ends; a path or message may not.
  EXPECT_EQ(spreadsheet_text("\tx"), "'\tx");
  EXPECT_EQ(spreadsheet_text("\rx"), "'\rx");
  EXPECT_EQ(spreadsheet_text(""), "");
  Summary s = row_error_summary(1, "-broken");
  s.fields[0] = {"P", "-5", false};
  EXPECT_TRUE(summary_csv_row(s).starts_with("1,error,2,-5,")) << summary_csv_row(s);
  EXPECT_TRUE(summary_csv_row(s).ends_with(",'-broken,0\n")) << summary_csv_row(s);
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
