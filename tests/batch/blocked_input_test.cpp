// tarvek-batch stopped by SIGINT or SIGTERM while it waits for input: a
// manifest or scores file that is a FIFO with no writer, standard input that
// sends no more. Real processes and real signals; each wait is bounded, so a
// program that does not stop fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "support/temp_folder.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string signal_text(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

// Whether the program has its own handlers of SIGINT and SIGTERM in place
// (the caught-signals mask of /proc/<pid>/status).
bool handlers_installed(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("SigCgt:")) {
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      const unsigned long long both = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
      return (caught & both) == both;
    }
  return false;
}

// The files the program holds open.
std::set<fs::path> open_files(pid_t pid) {
  std::set<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const fs::path target = fs::read_symlink(e.path(), ec);
    if (!ec) out.insert(target);
  }
  return out;
}

// Up to 10 s for `ready` to hold; then a short pause, so that the program has
// gone on from there into its wait.
template <typename Ready>
bool comes_to(Ready ready) {
  for (int i = 0; i < 2000; ++i) {
    if (ready()) {
      std::this_thread::sleep_for(50ms);
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class BlockedInput : public testing::TempFolder {
 protected:
  pid_t start(std::vector<std::string> args, const fs::path& stdin_file = "/dev/null") {
    args.insert(args.begin(), TARVEK_BATCH_PATH);
    return testing::start_program({args, stdin_file.string(), (dir_ / "stdout").string(), (dir_ / "stderr").string()});
  }
  fs::path fifo(const std::string& name) {
    const fs::path p = dir_ / name;
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p;
  }
  // Waits until the program holds every one of `files` open with its handlers in place.
  bool waits_on(pid_t pid, const std::vector<fs::path>& files) {
    return comes_to([&] {
      if (!handlers_installed(pid)) return false;
      const std::set<fs::path> held = open_files(pid);
      for (const fs::path& f : files)
        if (!held.contains(f)) return false;
      return true;
    });
  }
  std::string err() { return read_all(dir_ / "stderr"); }
  std::string out() { return read_all(dir_ / "stdout"); }
};

// A manifest that is a FIFO nobody writes: the first signal ends the wait at
// once with its status, and no message blames the manifest.
TEST_F(BlockedInput, ManifestFifoWithoutWriterEndsAtTheFirstSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_text(signal));
    const fs::path manifest = fifo("m" + std::to_string(signal) + ".csv");
    const pid_t pid = start({"--manifest", manifest.string(), "--out", (dir_ / "o").string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waits_on(pid, {manifest})) << "the manifest was never opened";
    ASSERT_EQ(::kill(pid, signal), 0);
    const testing::ProgramEnd end = testing::wait_program_for(pid, 10s);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 128 + signal);
    EXPECT_EQ(err(), "tarvek-batch: interrupted by " + signal_text(signal) +
                         " while reading the manifest; nothing was run\n");
    EXPECT_FALSE(fs::exists(dir_ / "o"));
  }
}

// Standard input that stops sending halfway through a line: the signal ends
// the read, and the half that came is not judged as the whole data.
TEST_F(BlockedInput, StandardInputThatSendsNoMoreEndsAtTheFirstSignal) {
  struct Case {
    const char* proves;
    std::vector<std::string> args;
    std::string sent;
    int signal;
  };
  const Case cases[] = {
      {"a data file read from standard input, Ctrl-C", {"-P", "8", "-Q", "12", "--data", "-", "--json"},
       "0.2,0.6\n0.5,", SIGINT},
      {"a scores file read from standard input, SIGTERM", {"--scores", "-", "--tables", "--out", "o"},
       "outcome,score\n1,0.9\n0,", SIGTERM},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    const fs::path input = fifo("in" + std::to_string(k++));
    // Held open for writing here, so the program's standard input opens at
    // once and then waits for more.
    const int writer = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "o") a = (dir_ / "o").string();
    const pid_t pid = start(args, input);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(comes_to([&] {
      int unread = -1;
      return handlers_installed(pid) && ::ioctl(writer, FIONREAD, &unread) == 0 && unread == 0;
    })) << "the program never read what was sent";
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const testing::ProgramEnd end = testing::wait_program_for(pid, 10s);
    ::close(writer);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 128 + c.signal);
    EXPECT_EQ(err(), "tarvek-batch: interrupted by " + signal_text(c.signal) +
                         " while reading its input; nothing was run\n");
    EXPECT_EQ(out(), "");
    EXPECT_FALSE(fs::exists(dir_ / "o"));
  }
}

// Rows whose scores files are FIFOs nobody writes, each waited for on a
// thread of its own: the signal reaches one thread, and both waits end.
TEST_F(BlockedInput, RowsWaitingOnEveryThreadEndAtTheFirstSignal) {
  const fs::path s1 = fifo("s1.csv"), s2 = fifo("s2.csv");
  write_text(dir_ / "m.csv", "scores,out\ns1.csv,r1\ns2.csv,r2\n");
  const pid_t pid = start({"--manifest", (dir_ / "m.csv").string(), "--jobs", "2", "--tables", "--out",
                           (dir_ / "o").string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waits_on(pid, {s1, s2})) << "the rows' scores files were never both opened";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const testing::ProgramEnd end = testing::wait_program_for(pid, 10s);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exit_status, 143) << err();
  EXPECT_NE(err().find("tarvek-batch: interrupted by SIGTERM: 2 analyses: 0 ok, 0 with warnings, 0 failed, "
                       "0 interrupted, 2 not run; summary in"),
            std::string::npos)
      << err();
  EXPECT_EQ(err().find("scores file"), std::string::npos) << err();
  const std::string summary = read_all(dir_ / "o/summary.csv");
  EXPECT_NE(summary.find("\n1,not run,143,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\n2,not run,143,"), std::string::npos) << summary;
}

// SIGINT and then SIGTERM: the second, of the other kind, ends the program
// at once by its default action. Both are sent while the program is stopped,
// so they arrive one straight after the other, SIGINT first.
TEST_F(BlockedInput, ASecondSignalOfTheOtherKindEndsTheProgramAtOnce) {
  const fs::path manifest = fifo("m.csv");
  const pid_t pid = start({"--manifest", manifest.string(), "--out", (dir_ / "o").string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waits_on(pid, {manifest}));
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  const testing::ProgramEnd end = testing::wait_program_for(pid, 10s);
  EXPECT_EQ(end.signal, SIGTERM) << "exit status " << end.exit_status;
}

}  // namespace
}  // namespace tarvek::batch
