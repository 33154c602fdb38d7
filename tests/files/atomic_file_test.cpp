/*
 * Runs AtomicFile and write_file on real files in a scratch folder and checks both the target's
 * content and the names left beside it. Bytes go to a temporary next to the target and take its
 * name only at commit(); an object destroyed without a commit removes its temporary. Failures come
 * from the system itself, through a missing parent, a folder in the target's place or a file size
 * limit, and expect_file_error() compares path and reason.
 */
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace tarvek::files {
namespace {

namespace fs = std::filesystem;
class AtomicFileTest : public tarvek::testing::TempFolder {};

// Runs `write` and expects a FileError naming `target` and the system's reason for `err`.
template <class F>
void expect_file_error(F&& write, const fs::path& target, int err) {
  try {
    write();
    // This records a failure and lets the test go on; an exception of another type passes through
    // to gtest.
    ADD_FAILURE() << "no error for " << target;
  } catch (const FileError& e) {
    const std::string what = e.what();
    // The quotes make the match exact, so a message that names the temporary instead of the target
    // fails here.
    EXPECT_NE(what.find("\"" + target.string() + "\""), std::string::npos) << what;
    EXPECT_NE(what.find(std::strerror(err)), std::string::npos) << what;
    EXPECT_EQ(e.path(), target);
    EXPECT_EQ(e.reason(), std::strerror(err));
  }
}

TEST_F(AtomicFileTest, WriteFileReplacesTheTargetWholeAndLeavesNothingElse) {
  // The old text is much longer than the new one, so writing over it without truncating would
  // leave a tail of x.
  write_text(dir_ / "t.csv", std::string(100000, 'x'));
  write_file(dir_ / "t.csv", "a,b\n1,2\n");
  EXPECT_EQ(read_all(dir_ / "t.csv"), "a,b\n1,2\n");
  EXPECT_EQ(names_in(), std::set<std::string>{"t.csv"});

  write_file(dir_ / "empty", "");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "empty"));
  EXPECT_EQ(fs::file_size(dir_ / "empty"), 0u);
}

TEST_F(AtomicFileTest, FilesGetTheModeOfAPlainCreate) {
  // A plain create asks for 0666, and 0666 & ~027 is 0640; a temporary left at mkstemp's 0600
  // would fail the check.
  const mode_t old = ::umask(027);
  write_file(dir_ / "f", "x");
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Writers on other threads (the batch program's jobs) must neither see nor leave a changed umask.
TEST_F(AtomicFileTest, FilesWrittenFromTwoThreadsKeepTheUmaskAndItsMode) {
  const mode_t old = ::umask(022);
  auto writer = [&](const std::string& name) {
    // Each round creates and drops a temporary, which gives the two threads many chances to
    // overlap during creation.
    for (int i = 0; i < 20000; ++i) AtomicFile abandoned(dir_ / name);
    write_file(dir_ / name, "x");
  };
  std::thread other(writer, "a");
  writer("b");
  other.join();
  // The umask can be read only by setting it: this call restores the old mask and returns the one
  // in force.
  EXPECT_EQ(::umask(old), 022u);
  for (const char* name : {"a", "b"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
}

TEST_F(AtomicFileTest, PiecesAppearOnlyAtCommit) {
  write_text(dir_ / "t", "old");
  {
    AtomicFile file(dir_ / "t");
    file.write("new ");
    file.write("text");
    EXPECT_EQ(read_all(dir_ / "t"), "old") << "the target is untouched while writing";
    EXPECT_EQ(names_in().size(), 2u) << "the temporary file lies beside the target";
    file.commit();
  }
  EXPECT_EQ(read_all(dir_ / "t"), "new text");
  EXPECT_EQ(names_in(), std::set<std::string>{"t"});
}

// A header filled in after the data behind it, as an archive writer does.
TEST_F(AtomicFileTest, BytesWrittenAtAnOffsetReplaceOrExtendInPlace) {
  {
    AtomicFile file(dir_ / "t");
    file.write_at(0, "hdr?");
    file.write_at(4, "body");
    file.write_at(3, "!");
    file.write_at(10, "end");  // beyond the end: the gap reads as zero bytes
    file.commit();
  }
  // The length is given because the literal holds zero bytes: 8 bytes of text, 2 of gap at offsets
  // 8 and 9, then 3 of "end" make 13.
  EXPECT_EQ(read_all(dir_ / "t"), std::string("hdr!body\0\0end", 13));
  AtomicFile file(dir_ / "u");
  tarvek::testing::FileSizeLimit limit(4096);
  // The write starts inside the limit but would end at 4000 + 200 = 4200, past 4096.
  expect_file_error([&] { file.write_at(4000, std::string(200, 'x')); }, dir_ / "u", EFBIG);
  // Offset 0 is well within the limit, so this refusal comes from the object's failed state and
  // not from the system.
  EXPECT_THROW(file.write_at(0, "x"), std::logic_error) << "a failed file takes no more bytes";
}

TEST_F(AtomicFileTest, AbandonedFileLeavesTheTargetAndNoTemporary) {
  write_text(dir_ / "t", "old");
  {
    AtomicFile file(dir_ / "t");
    file.write("half");
    // finish() alone does not publish: without commit() the target keeps its old text.
    file.finish();
  }
  {
    AtomicFile file(dir_ / "never");
    file.write("half");
  }
  EXPECT_EQ(read_all(dir_ / "t"), "old");
  EXPECT_EQ(names_in(), std::set<std::string>{"t"});
}

TEST_F(AtomicFileTest, FolderThatCannotExistFailsForEveryUser) {
  // A folder below a regular file cannot exist, whatever the rights.
  write_text(dir_ / "plain", "");
  const fs::path target = dir_ / "plain" / "t.csv";
  expect_file_error([&] { write_file(target, "x"); }, target, ENOTDIR);
  // The missing parent is reported, not created.
  expect_file_error([&] { write_file(dir_ / "missing" / "t.csv", "x"); }, dir_ / "missing" / "t.csv", ENOENT);
  EXPECT_EQ(names_in(), std::set<std::string>{"plain"});
}

TEST_F(AtomicFileTest, TargetTakenByAFolderFailsAtTheRename) {
  fs::create_directory(dir_ / "taken");
  write_text(dir_ / "taken" / "inside", "kept");
  // Renaming a file onto a folder gives EISDIR, by which time the temporary is already written and
  // has to be removed.
  expect_file_error([&] { write_file(dir_ / "taken", "x"); }, dir_ / "taken", EISDIR);
  EXPECT_EQ(names_in(), std::set<std::string>{"taken"});
  EXPECT_EQ(read_all(dir_ / "taken" / "inside"), "kept");
}

TEST_F(AtomicFileTest, FullDiskKeepsTheEarlierFileAndRemovesTheTemporary) {
  write_text(dir_ / "t", "earlier");
  {
    AtomicFile file(dir_ / "t");
    tarvek::testing::FileSizeLimit limit(4096);
    expect_file_error([&] { file.write(std::string(10000, 'x')); }, dir_ / "t", EFBIG);
    EXPECT_THROW(file.write("more"), std::logic_error) << "a failed file takes no more bytes";
    // If commit() went ahead after the failed write, a cut-off file would replace "earlier".
    EXPECT_THROW(file.commit(), std::logic_error);
  }
  EXPECT_EQ(read_all(dir_ / "t"), "earlier");
  EXPECT_EQ(names_in(), std::set<std::string>{"t"});
}

TEST_F(AtomicFileTest, NoFileNameIsRefused) {
  // A path ending in a separator has an empty file name, while "." and ".." can only mean folders.
  for (const fs::path& p : {dir_ / "", dir_ / ".", dir_ / ".."})
    EXPECT_THROW(AtomicFile{p}, FileError) << p;
  EXPECT_TRUE(names_in().empty());
}

TEST_F(AtomicFileTest, LongNamesStillGetATemporaryName) {
  // Common Linux file systems allow 255 bytes in a name; a dot, these 250 and a seven-byte suffix
  // would make 258, so the temporary's name must be shortened.
  const std::string name(250, 'n');
  write_file(dir_ / name, "x");
  EXPECT_EQ(names_in(), std::set<std::string>{name});
}

TEST_F(AtomicFileTest, ALongNonAsciiNameIsCutBetweenCharacters) {
  std::string name = "a";
  for (int i = 0; i < 124; ++i) name += "\u00e9";  // 249 bytes, byte 200 inside a letter
  AtomicFile file(dir_ / name);
  const std::set<std::string> names = names_in();
  ASSERT_EQ(names.size(), 1u);
  const std::string temp = *names.begin();
  // The 8 bytes taken off are the leading dot and the seven of ".XXXXXX".
  const std::string kept = temp.substr(1, temp.size() - 8);  // ".<kept>.XXXXXX"
  // After the one-byte "a" the letters start at odd offsets, so one covers bytes 199 and 200;
  // keeping 200 bytes would split it, and 199 is the nearest whole cut.
  EXPECT_EQ(kept, name.substr(0, 199));
  file.write("x");
  file.commit();
  EXPECT_EQ(names_in(), std::set<std::string>{name});
}

TEST_F(AtomicFileTest, MovedFileKeepsOneOwnerOfTheTemporary) {
  AtomicFile first(dir_ / "t");
  first.write("moved ");
  AtomicFile second(std::move(first));
  second.write("whole");
  second.commit();
  EXPECT_EQ(read_all(dir_ / "t"), "moved whole");
  EXPECT_EQ(names_in(), std::set<std::string>{"t"});
}

}  // namespace
}  // namespace tarvek::files
