// Where tarvek-batch writes, in the process: outputs that are links, FIFOs
// or devices are written through and stay what they were; no output
// replaces a file the run reads, and no two outputs are one file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch_in_process.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;

// Checks how the batch program treats its output paths by running it through run_batch and then
// inspecting status, error text and the files left behind. A fresh folder gets a manifest, scored
// labels, a data file and two shard summaries, which later commands take as input. The outputs
// table pairs a command line with the path it writes, so the link, FIFO and device tests place a
// special file at that path, run the command and look at the path again. The two remaining tests
// use their own case lists, where a clash between paths must end in status 2.
class BatchTargets : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    write_text(dir_ / "m.csv", "P,Q,N\n15,35,5\n16,35,5\n");
    write_text(dir_ / "s.csv", "y,s\n1,0.9\n0,0.1\n1,0.7\n0,0.3\n");
    write_text(dir_ / "p.csv", "0.2,0.6\n");
    for (const char* shard : {"1/2", "2/2"})
      ASSERT_EQ(run_batch({"--manifest", m(), "--out", (dir_ / "shards").string(), "--shard", shard}).status, 0);
  }
  std::string m() const { return (dir_ / "m.csv").string(); }
  // Uses lstat, so a symbolic link reports S_IFLNK rather than the type of what it points to. The
  // check is an EXPECT because a fatal ASSERT returns void and cannot be used in a function that
  // returns a value.
  static mode_t kind(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & S_IFMT;
  }
  // Reads until read gives 0 or an error. On a non-blocking FIFO that means it stops both at end
  // of file and when the pipe is merely empty, so it cannot hang but must be called after the
  // writer has finished.
  static std::string drain(int fd) {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    return got;
  }
};

// Each output of the program, as a command writing it to `target`, and how its text begins.
struct Output {
  const char* name;
  std::function<std::vector<std::string>(const fs::path& dir, const fs::path& target)> command;
  // The special file is created here before the command runs, so the parent folder must already
  // exist; that is why the tests create "t" first.
  fs::path target;  // within the test's folder
  // An empty string matches any text, which leaves the size check alone to show that something was
  // written.
  std::string begins;
  bool seeks;  // written out of order: no FIFO can take it
};

const std::vector<Output> outputs = {
    {"summary",
     [](const fs::path& d, const fs::path& t) {
       return std::vector<std::string>{"--manifest", (d / "m.csv").string(), "--out", (d / "o").string(), "--summary",
                                       t.string()};
     },
     "summary.csv", "row,status,", false},
    {"merged summary",
     [](const fs::path& d, const fs::path& t) {
       return std::vector<std::string>{"--merge-summaries", (d / "shards/summary-1-of-2.csv").string(),
                                       (d / "shards/summary-2-of-2.csv").string(), "--out", t.string()};
     },
     "all.csv", "row,status,", false},
    {"points",
     [](const fs::path& d, const fs::path& t) {
       return std::vector<std::string>{"--scores", (d / "s.csv").string(), "-N", "5", "--write-points", t.string()};
     },
     "points.csv", "false_alarm_rate,hit_rate\n", false},
    {"table",
     [](const fs::path& d, const fs::path&) {
       // The table's path cannot be passed on the command line: it follows from the --out folder
       // and the table's name. The target "t/out_p.csv" must therefore stay in step with "t" here.
       return std::vector<std::string>{"-P", "15", "-Q", "35", "-N", "5", "--tables", "--out", (d / "t").string()};
     },
     "t/out_p.csv", "", false},
    {"archive",
     [](const fs::path& d, const fs::path& t) {
       return std::vector<std::string>{"-P", "15", "-Q", "35", "-N", "5", "--zip", t.string(), "--out",
                                       (d / "z").string()};
     },
     "all.zip", "PK", true},
};

TEST_F(BatchTargets, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(dir_ / "t");
  fs::create_directories(dir_ / "real");
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    const fs::path target = dir_ / o.target;
    // The first pass links to an existing file, the second to a name that does not exist yet,
    // which the run has to create through the link.
    for (const bool dangling : {false, true}) {
      const fs::path real = dir_ / "real" / (std::string(o.name) + (dangling ? ".new" : ".old"));
      // At three characters, "old" is too short for the size check below, so a file left untouched
      // fails even where the expected beginning is empty.
      if (!dangling) write_text(real, "old");
      fs::create_symlink(real, target);
      const BatchRun r = run_batch(o.command(dir_, target));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(kind(target), S_IFLNK);
      EXPECT_EQ(fs::read_symlink(target), real);
      EXPECT_EQ(kind(real), S_IFREG);
      const std::string text = read_all(real);
      EXPECT_TRUE(text.starts_with(o.begins) && text.size() > 10) << text;
      // Removes the link and not the file behind it, freeing the name for the next create_symlink,
      // which fails on an existing path.
      fs::remove(target);
    }
  }
}

TEST_F(BatchTargets, AFifoIsWrittenInPlaceOrRefusedWhenNobodyReads) {
  fs::create_directories(dir_ / "t");
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    const fs::path target = dir_ / o.target;
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    // Nobody reads: refused at once, not waited for.
    BatchRun r = run_batch(o.command(dir_, target));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("a FIFO that no process reads"), std::string::npos) << r.err;
    EXPECT_EQ(kind(target), S_IFIFO);

    // With O_NONBLOCK a read-only open returns without waiting for a writer. The descriptor stays
    // open through the next run, so the program finds a reader on the FIFO.
    const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    r = run_batch(o.command(dir_, target));
    // Draining starts only after the run has returned, so the whole output has to fit in the
    // pipe's buffer; a larger one would find nobody emptying it.
    const std::string text = drain(reader);
    ::close(reader);
    // An output that needs to seek fails even with a reader present, and the error must carry the
    // system's text for ESPIPE.
    if (o.seeks) {
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(std::strerror(ESPIPE)), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(text.starts_with(o.begins) && text.size() > 10) << text;
    }
    EXPECT_EQ(kind(target), S_IFIFO);
    fs::remove(target);
  }
}

// As root (here and in CI) a rename would replace a device as easily as a file.
TEST_F(BatchTargets, ACharacterDeviceIsWrittenInPlaceAndStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  fs::create_directories(dir_ / "t");
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    const fs::path target = dir_ / o.target;
    for (const unsigned minor : {3u, 7u}) {  // the null device, then the full one
      ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, minor)), 0) << std::strerror(errno);
      const BatchRun r = run_batch(o.command(dir_, target));
      // The null device discards what it is given, so only the status can be checked. Writes to
      // the full device fail with ENOSPC, which must reach both the status and the error text.
      if (minor == 3) {
        EXPECT_EQ(r.status, 0) << r.err;
      } else {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
      }
      struct stat st {};
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      // The device numbers are compared too, since the type alone would not tell this node from
      // another character device.
      EXPECT_EQ(::major(st.st_rdev), 1u);
      EXPECT_EQ(::minor(st.st_rdev), minor);
      fs::remove(target);
    }
  }
}

// Every file the run reads is claimed before anything is written: the
// output that would replace it is refused with status 2.
TEST_F(BatchTargets, NoOutputReplacesAFileTheRunReads) {
  fs::create_directories(dir_ / "t");
  // Holds data points under the name a table would take, so one path can serve as --data and as
  // the out_p output.
  write_text(dir_ / "t/out_p.csv", "0.1,0.5\n");
  write_text(dir_ / "scored.csv", "scores,N\ns.csv,5\n");
  write_text(dir_ / "dated.csv", "P,Q,N,data\n15,35,5,p.csv\n");
  // The relative link target resolves against the link's own folder, so link.csv leads to the
  // s.csv beside it.
  fs::create_symlink("s.csv", dir_ / "link.csv");
  const std::string d = dir_.string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // A fragment to find in the error output, held as std::string because some cases build it from
    // the temporary folder's path.
    std::string err;
    const char* kept;  // the input, unchanged afterwards
  };
  const std::string s1 = d + "/shards/summary-1-of-2.csv", s2 = d + "/shards/summary-2-of-2.csv";
  // The clashing paths are often spelled differently: "/./p.csv" against the manifest's "p.csv",
  // or link.csv against s.csv. Comparing the strings as given would miss these.
  const Case cases[] = {
      {"the summary over a row's scores file", {"--manifest", d + "/scored.csv", "--summary", d + "/s.csv"},
       "would replace the scores file of row 1; nothing was run", "s.csv"},
      {"the summary over a row's data file", {"--manifest", d + "/dated.csv", "--summary", d + "/./p.csv"},
       "would replace the data file of row 1", "p.csv"},
      {"the points over their own scores file", {"--scores", d + "/s.csv", "-N", "5", "--write-points", d + "/s.csv"},
       "the points file \"" + d + "/s.csv\" would replace the scores file", "s.csv"},
      {"the points through a link to their scores file",
       {"--scores", d + "/s.csv", "-N", "5", "--write-points", d + "/link.csv"}, "would replace the scores file", "s.csv"},
      {"a table over the data file",
       {"-P", "15", "-Q", "35", "-N", "5", "--data", d + "/t/out_p.csv", "--tables", "--out", d + "/t"},
       "the table out_p \"" + d + "/t/out_p.csv\" would replace the data file", "t/out_p.csv"},
      {"a row's points over its scores file",
       {"--manifest", d + "/scored.csv", "--out", d, "--write-points", "s.csv", "--summary", d + "/sum.csv"},
       "row 1: error: the row would write to", "s.csv"},
      {"the merged summary over a summary it merges", {"--merge-summaries", s1, s2, "--out", s2},
       "would replace the summary", "shards/summary-2-of-2.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each case, before the run, so the comparison afterwards covers just that
    // run.
    const std::string before = read_all(dir_ / c.kept);
    const BatchRun r = run_batch(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(kind(dir_ / c.kept), S_IFREG);
    EXPECT_EQ(read_all(dir_ / c.kept), before);
  }
}

// The points file is claimed with the other outputs of its analysis: two
// names for one file write nothing, rather than one of them silently.
TEST_F(BatchTargets, ThePointsFileNeverSharesANameWithAnotherOutput) {
  // The scores hold two rows with y = 1 and two with y = 0, which agrees with the P2 and Q2 in the
  // figure name expected below. The folder zz is deliberately not created here.
  const std::string s = (dir_ / "s.csv").string(), zz = (dir_ / "zz").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {"a table", {"--write-points", zz + "/out_p.csv", "--tables", "--out", zz}, "as the table out_p"},
      {"a figure", {"--write-points", zz + "/ROC_curve_P2_Q2.png", "--figures", "png", "--out", zz}, "as a figure"},
      {"the archive", {"--write-points", zz + "/all.zip", "--zip", zz + "/all.zip"}, "as the archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--scores", s, "-N", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BatchRun r = run_batch(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("would be written twice, as the points file and"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // The cases share zz, so a folder left by one would also fail those after it.
    EXPECT_FALSE(fs::exists(dir_ / "zz")) << "nothing written, not even the folder";
  }
  // In a manifest each row is refused alike.
  write_text(dir_ / "rows.csv", "scores,N,out\ns.csv,5,a\ns.csv,5,b\n");
  // The points name equals that of the out_CL table, so each row clashes with itself inside its
  // own folder, zz/a or zz/b. Looking for row 2 in the error shows that the refusal of row 1 did
  // not end the run.
  const BatchRun r = run_batch({"--manifest", (dir_ / "rows.csv").string(), "--out", zz, "--tables", "--write-points",
                                "out_CL.csv", "--summary", (dir_ / "sum.csv").string()});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("row 2: error: \"" + zz + "/b/out_CL.csv\" would be written twice"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "zz/a/out_CL.csv"));
}

}  // namespace
}  // namespace tarvek::batch
