// Targets that are not plain files: links are followed and stay links,
// devices and FIFOs are written in place and stay what they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/atomic_file_set.h"
#include "support/temp_folder.h"

namespace tarvek::files {
namespace {

namespace fs = std::filesystem;

class AtomicFileKinds : public tarvek::testing::TempFolder {
 protected:
  // A FIFO with its reading end open (without waiting for a writer).
  int fifo_with_reader(const fs::path& p) {
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0) << std::strerror(errno);
    return ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  }
  static std::string drain(int fd) {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    return got;
  }
  static mode_t kind(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & S_IFMT;
  }
};

TEST_F(AtomicFileKinds, LinksAreFollowedAndStayLinks) {
  fs::create_directory(dir_ / "real");
  write_text(dir_ / "real" / "old.csv", "old");
  struct Case {
    const char* link;
    fs::path points_to;  // as the link holds it
    fs::path lands_in;
  };
  const std::vector<Case> cases = {
      {"to_file", "real/old.csv", dir_ / "real" / "old.csv"},                // an existing file, relative
      {"absolute", dir_ / "real" / "new.csv", dir_ / "real" / "new.csv"},    // leading nowhere yet
      {"chain", "to_file", dir_ / "real" / "old.csv"},                       // a link to a link
  };
  for (const Case& c : cases) {
    fs::create_symlink(c.points_to, dir_ / c.link);
    write_file(dir_ / c.link, std::string("via ") + c.link);
    EXPECT_EQ(kind(dir_ / c.link), S_IFLNK) << c.link;
    EXPECT_EQ(fs::read_symlink(dir_ / c.link), c.points_to) << c.link;
    EXPECT_EQ(kind(c.lands_in), S_IFREG) << c.link;
    EXPECT_EQ(read_all(c.lands_in), std::string("via ") + c.link);
  }
  EXPECT_EQ(names_in(dir_ / "real"), (std::set<std::string>{"old.csv", "new.csv"}));
  EXPECT_EQ(names_in(), (std::set<std::string>{"real", "to_file", "absolute", "chain"}));
}

TEST_F(AtomicFileKinds, AFifoIsWrittenInPlace) {
  const int reader = fifo_with_reader(dir_ / "pipe");
  ASSERT_GE(reader, 0);
  write_file(dir_ / "pipe", "a,b\n1,2\n");
  EXPECT_EQ(drain(reader), "a,b\n1,2\n");
  ::close(reader);
  EXPECT_EQ(kind(dir_ / "pipe"), S_IFIFO);
  EXPECT_EQ(names_in(), std::set<std::string>{"pipe"});

  // Through a link, as /dev/stdout leads to a pipe.
  const int again = ::open((dir_ / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  fs::create_symlink("pipe", dir_ / "out");
  write_file(dir_ / "out", "via link");
  EXPECT_EQ(drain(again), "via link");
  ::close(again);
  EXPECT_EQ(kind(dir_ / "out"), S_IFLNK);
  EXPECT_EQ(kind(dir_ / "pipe"), S_IFIFO);
}

TEST_F(AtomicFileKinds, AFifoNobodyReadsIsRefusedNotWaitedFor) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  EXPECT_THROW(write_file(dir_ / "pipe", "x"), FileError);
  EXPECT_EQ(kind(dir_ / "pipe"), S_IFIFO);
  EXPECT_EQ(names_in(), std::set<std::string>{"pipe"});
}

// The reader goes between the open and the write: a failed write, not SIGPIPE ending the program.
TEST_F(AtomicFileKinds, AReaderThatLeftFailsTheWriteOnly) {
  const int reader = fifo_with_reader(dir_ / "pipe");
  ASSERT_GE(reader, 0);
  AtomicFile file(dir_ / "pipe");
  ::close(reader);
  try {
    file.write("x");
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), std::strerror(EPIPE));
  }
  sigset_t pending;
  sigemptyset(&pending);
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE left waiting";
}

// Made with mknod, which needs root (as in CI); the machine's own devices stay untouched.
TEST_F(AtomicFileKinds, ACharacterDeviceIsWrittenInPlaceAndStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ASSERT_EQ(::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
  ASSERT_EQ(::mknod((dir_ / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0) << std::strerror(errno);
  write_file(dir_ / "null", "summary");
  try {
    write_file(dir_ / "full", std::string(100, 'x'));
    ADD_FAILURE() << "a full device took the bytes";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), std::strerror(ENOSPC));
  }
  for (const char* name : {"null", "full"}) {
    struct stat st {};
    ASSERT_EQ(::lstat((dir_ / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
    EXPECT_EQ(st.st_size, 0) << name;
  }
  EXPECT_EQ(names_in(), (std::set<std::string>{"null", "full"}));
}

TEST_F(AtomicFileKinds, OtherKindsAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ASSERT_EQ(::mknod((dir_ / "disk").c_str(), S_IFBLK | 0600, ::makedev(7, 200)), 0) << std::strerror(errno);
  EXPECT_THROW(write_file(dir_ / "disk", "x"), FileError);
  EXPECT_EQ(kind(dir_ / "disk"), S_IFBLK);
  EXPECT_EQ(names_in(), std::set<std::string>{"disk"});
}

// A set that fails after its FIFO was written leaves the FIFO where it was;
// a linked file of the set is put back through its link.
TEST_F(AtomicFileKinds, AFailedSetNeitherRemovesAFifoNorReplacesALink) {
  const int reader = fifo_with_reader(dir_ / "pipe");
  ASSERT_GE(reader, 0);
  write_text(dir_ / "old.png", "old image");
  fs::create_symlink("old.png", dir_ / "image.png");
  fs::create_directory(dir_ / "sub");
  std::vector<AtomicFile> set;
  for (const fs::path& p : {dir_ / "pipe", dir_ / "image.png", dir_ / "sub" / "fig.pgf"}) {
    set.emplace_back(p);
    set.back().write("new");
  }
  fs::remove_all(dir_ / "sub");  // the last rename fails
  EXPECT_THROW(commit_together(set), FileError);
  EXPECT_EQ(drain(reader), "new");
  ::close(reader);
  EXPECT_EQ(kind(dir_ / "pipe"), S_IFIFO);
  EXPECT_EQ(kind(dir_ / "image.png"), S_IFLNK);
  EXPECT_EQ(read_all(dir_ / "old.png"), "old image");
  EXPECT_EQ(names_in(), (std::set<std::string>{"pipe", "old.png", "image.png"}));
}

}  // namespace
}  // namespace tarvek::files
