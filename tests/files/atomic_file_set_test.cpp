/*
 * Stages several atomic files in one scratch folder, commits them as a group and checks that the
 * folder ends up either wholly new or as it was before. The fixture's stage() creates and fills
 * the files without renaming them, so a test can block a chosen target before it calls
 * commit_together(). After a failed commit the vector is cleared before the folder is listed,
 * because an uncommitted AtomicFile can still own a temporary there.
 */
#include "files/atomic_file_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tarvek::files {
namespace {

namespace fs = std::filesystem;
class AtomicFileSetTest : public tarvek::testing::TempFolder {
 protected:
  // One staged file per name, each holding `text` + its name.
  std::vector<AtomicFile> stage(const std::vector<std::string>& names, const std::string& text) {
    std::vector<AtomicFile> files;
    for (const std::string& name : names) {
      // Growing the vector can move the earlier AtomicFiles, so a move has to hand over the
      // temporary along with them.
      files.emplace_back(dir_ / name);
      files.back().write(text + name);
    }
    return files;
  }
};

TEST_F(AtomicFileSetTest, ReplacesEveryTargetAndLeavesNothingElse) {
  write_text(dir_ / "a", "old a");
  std::vector<AtomicFile> files = stage({"a", "b", "main"}, "new ");
  commit_together(files);
  EXPECT_EQ(names_in(), (std::set<std::string>{"a", "b", "main"}));
  for (const char* name : {"a", "b", "main"}) EXPECT_EQ(read_all(dir_ / name), std::string("new ") + name);
}

TEST_F(AtomicFileSetTest, AFailureOnTheLastPutsEveryOldTargetBack) {
  write_text(dir_ / "img0", "old img0");
  write_text(dir_ / "img1", "old img1");
  std::vector<AtomicFile> files = stage({"img0", "img1", "img2", "main"}, "new ");
  fs::create_directory(dir_ / "main");  // taken once staged: the last rename fails
  try {
    commit_together(files);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir_ / "main");
    EXPECT_EQ(e.reason(), std::strerror(EISDIR));
  }
  files.clear();
  // Undoing img2 means removing it, since it had no old version; the main in this list is the
  // folder made above.
  EXPECT_EQ(names_in(), (std::set<std::string>{"img0", "img1", "main"})) << "img2 was not there before";
  EXPECT_EQ(read_all(dir_ / "img0"), "old img0");
  EXPECT_EQ(read_all(dir_ / "img1"), "old img1");
}

TEST_F(AtomicFileSetTest, AFailureInTheMiddleLeavesTheOldSetWhole) {
  write_text(dir_ / "img0", "old img0");
  write_text(dir_ / "main", "old main");
  std::vector<AtomicFile> files = stage({"img0", "img1", "main"}, "new ");
  fs::create_directory(dir_ / "img1");
  EXPECT_THROW(commit_together(files), FileError);
  files.clear();
  EXPECT_EQ(names_in(), (std::set<std::string>{"img0", "img1", "main"}));
  EXPECT_EQ(read_all(dir_ / "img0"), "old img0");
  EXPECT_EQ(read_all(dir_ / "main"), "old main");
}

}  // namespace
}  // namespace tarvek::files
