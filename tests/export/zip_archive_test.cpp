/*
 * Saves real archives into a temporary folder and reads them back, checking their contents, the
 * work folder's name and lifetime, and what a failed save leaves behind. An entry pairs a name
 * with a writer that is handed a path in the work folder, so the writers here double as probes
 * that record the path, count calls or throw. Expected ZipErrors go through the fixture's
 * zip_error, and the tests search the returned text for the path and the cause. Listing the folder
 * afterwards shows leftovers as well as missing files.
 */
#include "export/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/analysis_tables.h"
#include "export/csv_table.h"
#include "export/default_names.h"
#include "export/results_archive.h"
#include "figure/sample_figure.h"
#include "figure/save.h"
#include "support/file_size_limit.h"
#include "support/source_date_env.h"
#include "support/temp_folder.h"
#include "support/zip_entries.h"

namespace tarvek::exporting {
namespace {

namespace fs = std::filesystem;

using testing::read_zip;
using ReadEntry = testing::ZipEntry;

// The writer holds its own copy of the text, so the entry stays usable after the arguments are
// gone.
ZipEntry text_entry(const std::string& name, const std::string& text) {
  return {name, [text](const fs::path& p) { tarvek::testing::TempFolder::write_text(p, text); }};
}

class ZipArchiveTest : public tarvek::testing::TempFolder {
 protected:
  // Runs save_zip_archive and returns the ZipError's text ("" when none).
  std::string zip_error(const fs::path& chosen, const std::vector<ZipEntry>& entries,
                        WorkFolderName naming = WorkFolderName::beside) {
    // Only ZipError is caught. An exception of another type passes through and fails the test, so
    // each use also checks the type that callers see.
    try {
      save_zip_archive(chosen, entries, naming);
    } catch (const ZipError& e) {
      return e.what();
    }
    // ADD_FAILURE records the failure and carries on, which a function returning a string needs;
    // FAIL() returns void and would not compile here.
    ADD_FAILURE() << "no error for " << chosen;
    return "";
  }
};

TEST_F(ZipArchiveTest, ResultsArchiveHoldsTheSevenDirectSavesDeflatedAtItsRoot) {
  engine::RunInputs in;
  in.p = 15;
  in.q = 35;
  in.n = 40;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  const engine::RunResults results = engine::calc_results(in, {});
  figure::Figure fig1 = figure::sample::roc_like(40);
  figure::Figure fig2 = figure::sample::roc_like(40, true);
  // Both ways of saving use these same two figures, so the size has to be set before the first of
  // them runs.
  fig1.width_in = fig1.height_in = fig2.width_in = fig2.height_in = 2.0;
  const std::string name1 = roc_curve_name(in.p, in.q), name2 = plot_f1h1_name(in.f1, in.h1);

  const fs::path archive = save_zip_archive(
      dir_ / "results.zip", results_zip_entries(fig1, name1, fig2, name2, results, LineEnd::crlf));
  EXPECT_EQ(archive, dir_ / "results.zip");
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"}) << "work folder and temporaries gone";

  // The same files saved directly, one by one.
  const fs::path direct = dir_ / "direct";
  // Made only after the listing above, which expects the archive to be alone in the folder.
  fs::create_directory(direct);
  figure::save(fig1, direct / (name1 + ".png"));
  figure::save(fig2, direct / (name2 + ".png"));
  // Five tables and the two figures give the seven files. The line ending must match the one
  // passed to results_zip_entries, or the bytes would differ.
  for (const engine::ResultTable* t :
       {&results.out_field, &results.out_CL, &results.out_p, &results.out_F1H1, &results.out_k_F1H1})
    write_csv_file(*t, direct / (t->name + ".csv"), LineEnd::crlf);

  const std::map<std::string, ReadEntry> entries = read_zip(archive);
  const std::set<std::string> expected = {"ROC_curve_P15_Q35.png", "Plot_075_065.png", "out_field.csv",
                                          "out_CL.csv", "out_p.csv", "out_F1H1.csv", "out_k_F1H1.csv"};
  // Ties the written-out list to what the direct saves really produced, so the loop below can read
  // every name from that folder.
  EXPECT_EQ(names_in(direct), expected);
  // Equal counts, together with each expected name being found below, leave no room for an extra
  // entry.
  ASSERT_EQ(entries.size(), expected.size()) << "no folder entries";
  for (const std::string& name : expected) {
    // An assertion, because at() on the next lines would throw for a missing name.
    ASSERT_EQ(entries.count(name), 1u) << name;
    EXPECT_EQ(entries.at(name).method, ZIP_CM_DEFLATE) << name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not the raw PNG
    // bytes.
    EXPECT_TRUE(entries.at(name).bytes == read_all(direct / name)) << name << " differs from its direct save";
  }
}

TEST_F(ZipArchiveTest, WorkFolderBesideTheArchiveAndRemovedAfterwards) {
  // Filled in by the writer while the save runs; it stays empty if the writer is not called.
  fs::path seen;
  const std::vector<ZipEntry> entries = {
      {"a.txt", [&seen](const fs::path& p) {
         seen = p;
         write_text(p, "a");
       }}};
  // The chosen ending is not kept: "results.tar" loses its last four characters and gains ".zip".
  EXPECT_EQ(save_zip_archive(dir_ / "results.tar", entries), dir_ / "results.zip");
  EXPECT_EQ(seen, dir_ / ".results" / "a.txt");
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});

  // Again under the same name: the work folder went, so it works, and replaces the archive.
  EXPECT_EQ(save_zip_archive(dir_ / "results.zip", {text_entry("b.txt", "b")}), dir_ / "results.zip");
  EXPECT_EQ(read_zip(dir_ / "results.zip").count("b.txt"), 1u);
  // The second save replaces the archive as a whole. Entries of the first one are not merged in.
  EXPECT_EQ(read_zip(dir_ / "results.zip").count("a.txt"), 0u);
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});
}

TEST(ZipLayout, BaseNameIsTheFileNameWithoutItsLastFourCharacters) {
  struct Row {
    const char* chosen;
    const char* work;
    const char* archive;
  };
  // Worked cases: "results" has seven characters, so dropping four leaves "res". The fifth row
  // from the end, ".zip", has exactly four and stays whole, giving "..zip" and ".zip.zip". In the
  // row before last, five characters take eight bytes; dropping four characters leaves the
  // two-byte first letter, where dropping four bytes would cut a letter in half. The last row has
  // four characters in six bytes, so it counts as short and stays whole.
  const Row rows[] = {
      {"/home/user/results.zip", "/home/user/.results", "/home/user/results.zip"},
      {"/home/user/results.tar", "/home/user/.results", "/home/user/results.zip"},
      {"/home/user/results", "/home/user/.res", "/home/user/res.zip"},  // four characters go, whatever they are
      {"results.zip", ".results", "results.zip"},                      // the working folder
      {"/d/a.zip", "/d/.a", "/d/a.zip"},
      {"/d/abcd", "/d/.abcd", "/d/abcd.zip"},  // four characters or fewer: the whole name
      {"/d/ab", "/d/.ab", "/d/ab.zip"},
      {"/d/.zip", "/d/..zip", "/d/.zip.zip"},
      {"/d/r\xC3\xA9sum\xC3\xA9.zip", "/d/.r\xC3\xA9sum\xC3\xA9", "/d/r\xC3\xA9sum\xC3\xA9.zip"},
      {"/d/\xC3\xA9t\xC3\xA9s\xC3\xA9", "/d/.\xC3\xA9", "/d/\xC3\xA9.zip"},  // characters, not bytes
      {"/d/\xC3\xA9t\xC3\xA9s", "/d/.\xC3\xA9t\xC3\xA9s", "/d/\xC3\xA9t\xC3\xA9s.zip"},
  };
  for (const Row& r : rows) {
    const ZipLayout layout = zip_layout(r.chosen);
    EXPECT_EQ(layout.work_folder, fs::path(r.work)) << r.chosen;
    EXPECT_EQ(layout.archive, fs::path(r.archive)) << r.chosen;
  }
  // A path that ends in a slash has an empty file name, and ".." names a folder, so neither gives
  // a base name to build on.
  EXPECT_THROW(zip_layout("/home/user/"), ZipError);
  EXPECT_THROW(zip_layout("/home/user/.."), ZipError);
}

TEST_F(ZipArchiveTest, ShortNameIsUsedWhole) {
  EXPECT_EQ(save_zip_archive(dir_ / "ab", {text_entry("x.csv", "1")}), dir_ / "ab.zip");
  EXPECT_EQ(names_in(), std::set<std::string>{"ab.zip"});
  EXPECT_EQ(read_zip(dir_ / "ab.zip").at("x.csv").bytes, "1");
}

TEST_F(ZipArchiveTest, ExistingWorkFolderStopsBeforeAnythingIsWritten) {
  fs::create_directory(dir_ / ".results");
  write_text(dir_ / ".results" / "mine.txt", "keep me");
  write_text(dir_ / "results.zip", "earlier archive");
  // Counts writer calls across both saves below. It must stay at zero, since the check for the
  // work folder comes before any entry is written.
  int calls = 0;
  const std::vector<ZipEntry> entries = {{"a.txt", [&calls](const fs::path& p) {
                                            ++calls;
                                            write_text(p, "a");
                                          }}};
  const std::string what = zip_error(dir_ / "results.zip", entries);
  // The message has to quote the full path of the folder in the way, so the user can find it.
  EXPECT_NE(what.find("\"" + (dir_ / ".results").string() + "\" already exists"), std::string::npos) << what;
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(names_in(dir_ / ".results"), std::set<std::string>{"mine.txt"});
  EXPECT_EQ(read_all(dir_ / ".results" / "mine.txt"), "keep me");
  EXPECT_EQ(read_all(dir_ / "results.zip"), "earlier archive");

  // A plain file under the work folder's name is left alone just the same.
  write_text(dir_ / ".other", "plain");
  EXPECT_NE(zip_error(dir_ / "other.zip", entries).find("already exists"), std::string::npos);
  EXPECT_EQ(read_all(dir_ / ".other"), "plain");
  EXPECT_EQ(calls, 0);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments. Sets with one element do without them.
  EXPECT_EQ(names_in(), (std::set<std::string>{".results", "results.zip", ".other"}));
}

// A unique work folder is never taken: a folder left behind (by a killed
// program, say) under either kind of name stops nothing and stays as it is.
TEST_F(ZipArchiveTest, UniqueWorkFolderIsNeverTakenAndGoesAfterwards) {
  // One leftover has the plain work folder name and the other has the form of a unique name, so
  // both kinds of collision are present.
  fs::create_directory(dir_ / ".results");
  fs::create_directory(dir_ / ".results.Ab12Cd");
  write_text(dir_ / ".results" / "mine.txt", "keep me");
  fs::path seen;
  const std::vector<ZipEntry> entries = {{"a.txt", [&seen](const fs::path& p) {
                                            // Records the folder and not the file, because the
                                            // name is only known while the save runs.
                                            seen = p.parent_path();
                                            write_text(p, "a");
                                          }}};
  EXPECT_EQ(save_zip_archive(dir_ / "results.zip", entries, WorkFolderName::unique), dir_ / "results.zip");
  EXPECT_EQ(seen.parent_path(), dir_);
  EXPECT_TRUE(seen.filename().string().starts_with(".results.")) << seen;
  // The last six characters differ from run to run, so only the prefix and the total length of 15
  // can be checked.
  EXPECT_EQ(seen.filename().string().size(), std::string(".results.XXXXXX").size()) << seen;
  EXPECT_EQ(read_zip(dir_ / "results.zip").at("a.txt").bytes, "a");
  EXPECT_EQ(names_in(), (std::set<std::string>{".results", ".results.Ab12Cd", "results.zip"}));
  EXPECT_EQ(read_all(dir_ / ".results" / "mine.txt"), "keep me");

  // A failure takes the unique folder away as well.
  const std::string what = zip_error(
      dir_ / "results.zip", {{"b.png", [](const fs::path&) { throw std::runtime_error("broke"); }}},
      WorkFolderName::unique);
  EXPECT_NE(what.find("has been removed"), std::string::npos) << what;
  EXPECT_EQ(names_in(), (std::set<std::string>{".results", ".results.Ab12Cd", "results.zip"}));
}

TEST_F(ZipArchiveTest, FailurePartWayRemovesTheWorkFolderAndKeepsTheEarlierArchive) {
  write_text(dir_ / "results.zip", "earlier archive");
  // A good entry comes before the one that throws, and another after it, so the save breaks in the
  // middle of the list.
  const std::vector<ZipEntry> entries = {
      text_entry("a.txt", "a"),
      {"b.png", [](const fs::path&) { throw std::runtime_error("the figure broke"); }},
      text_entry("c.txt", "c")};
  const std::string what = zip_error(dir_ / "results.zip", entries);
  // The message must carry three things: the archive's path, the writer's own error text, and word
  // that the work folder was removed.
  EXPECT_NE(what.find("\"" + (dir_ / "results.zip").string() + "\""), std::string::npos) << what;
  EXPECT_NE(what.find("the figure broke"), std::string::npos) << what;
  EXPECT_NE(what.find("has been removed"), std::string::npos) << what;
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});
  EXPECT_EQ(read_all(dir_ / "results.zip"), "earlier archive");

  // An entry that writes nothing fails the save too.
  const std::string silent = zip_error(dir_ / "results.zip", {{"a.txt", [](const fs::path&) {}}});
  // A writer that returns without creating its file raises nothing itself, so the error has to
  // name the entry.
  EXPECT_NE(silent.find("a.txt"), std::string::npos) << silent;
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});
}

// A plain file stands where a parent folder is needed, which gives ENOTDIR even to root. A folder
// without write permission would not stop root, and the test would then depend on who runs it.
TEST_F(ZipArchiveTest, FolderThatCannotExistFailsForEveryUser) {
  write_text(dir_ / "plain", "");
  const std::string what = zip_error(dir_ / "plain" / "results.zip", {text_entry("a.txt", "a")});
  EXPECT_NE(what.find(std::strerror(ENOTDIR)), std::string::npos) << what;
  EXPECT_NE(what.find((dir_ / "plain" / "results.zip").string()), std::string::npos) << what;
  EXPECT_EQ(names_in(), std::set<std::string>{"plain"});
}

TEST_F(ZipArchiveTest, MissingFoldersAreMadeAndTakenAwayAgainOnFailure) {
  EXPECT_EQ(save_zip_archive(dir_ / "a" / "b" / "r.zip", {text_entry("x.txt", "x")}), dir_ / "a" / "b" / "r.zip");
  EXPECT_EQ(names_in(dir_ / "a" / "b"), std::set<std::string>{"r.zip"});

  // The text is not examined, but zip_error still fails the test if the save succeeds. Both "c"
  // and "c/d" must go, while "a" from the successful save stays.
  zip_error(dir_ / "c" / "d" / "r.zip", {{"x.txt", [](const fs::path&) { throw std::runtime_error("no"); }}});
  EXPECT_EQ(names_in(), std::set<std::string>{"a"});
}

TEST_F(ZipArchiveTest, ArchiveNameTakenByAFolderFailsAtTheRenameAndCleansUp) {
  fs::create_directory(dir_ / "results.zip");
  write_text(dir_ / "results.zip" / "inside", "kept");
  const std::string what = zip_error(dir_ / "results.zip", {text_entry("a.txt", "a")});
  // EISDIR is what rename reports when a file would replace a folder. By then the archive has been
  // written under another name, so that temporary must be cleaned up too.
  EXPECT_NE(what.find(std::strerror(EISDIR)), std::string::npos) << what;
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});
  EXPECT_EQ(read_all(dir_ / "results.zip" / "inside"), "kept");
}

TEST_F(ZipArchiveTest, FullDiskWhileWritingTheArchiveLeavesNoPartialArchive) {
  write_text(dir_ / "results.zip", "earlier archive");
  // Random bytes do not shrink: each entry fits under the limit, the archive does not.
  std::mt19937 rng(7);
  // 40 KiB per entry: one fits under the 64 KiB limit, but the two together need at least 80 KiB
  // in the archive.
  std::string noise(40 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string what;
  {
    // The limit lives only for this block, so the checks after it run without one.
    tarvek::testing::FileSizeLimit limit(64 * 1024);
    what = zip_error(dir_ / "results.zip", {text_entry("a.bin", noise), text_entry("b.bin", noise)});
  }
  // EFBIG is the error for writing past a process's file size limit. It stands in for a full disk
  // and shows that the system's reason reaches the message.
  EXPECT_NE(what.find(std::strerror(EFBIG)), std::string::npos) << what;
  EXPECT_EQ(names_in(), std::set<std::string>{"results.zip"});
  EXPECT_EQ(read_all(dir_ / "results.zip"), "earlier archive");
}

// A source date replaces the time of writing in every entry, so that equal
// inputs give equal archives; without one the entries carry the time of writing.
TEST_F(ZipArchiveTest, EntriesCarryTheSourceDateWhenOneIsSet) {
  const std::vector<ZipEntry> entries = {text_entry("a.csv", "1"), text_entry("b.csv", "2")};
  {
    const tarvek::testing::SourceDateEnv date("1700000000");
    save_zip_archive(dir_ / "dated.zip", entries);
  }
  // Zip's basic time field counts in steps of two seconds. The date is an even number, so it can
  // come back exactly.
  for (const auto& [name, entry] : read_zip(dir_ / "dated.zip")) EXPECT_EQ(entry.mtime, 1700000000) << name;
  const tarvek::testing::SourceDateEnv no_date(nullptr);
  // Taken before the save as a lower bound. The two seconds allowed below cover the rounding down
  // of an odd second in the zip time field.
  const std::time_t before = std::time(nullptr);
  save_zip_archive(dir_ / "now.zip", entries);
  for (const auto& [name, entry] : read_zip(dir_ / "now.zip")) EXPECT_GE(entry.mtime, before - 2) << name;
}

TEST_F(ZipArchiveTest, EntryNamesMustBePlainAndUnique) {
  // In order: an empty name, a name with a folder in it, the parent folder, a name used twice, and
  // an entry without a writer.
  const std::vector<std::vector<ZipEntry>> bad = {
      {text_entry("", "x")},
      {text_entry("sub/a.txt", "x")},
      {text_entry("..", "x")},
      {text_entry("a.txt", "x"), text_entry("a.txt", "y")},
      {{"a.txt", nullptr}},
  };
  // These are mistakes in the calling code and raise std::invalid_argument, unlike the ZipError
  // used for paths and failed saves.
  for (const auto& entries : bad) EXPECT_THROW(save_zip_archive(dir_ / "r.zip", entries), std::invalid_argument);
  // Checked once after all the calls: a rejected list must leave neither an archive nor a work
  // folder.
  EXPECT_TRUE(names_in().empty());
}

}  // namespace
}  // namespace tarvek::exporting
