// The browser launcher: what each platform is asked to run, and that the
// address reaches the opener as one argument, never through a shell.
#include "app/browser_launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace tarvek::app {
namespace {

namespace fs = std::filesystem;
using Way = OpenRequest::Way;

TEST(OpenRequest, EachPlatformHandsTheAddressToItsOpener) {
  const std::string page = "/opt/tarvek/share/Help page.html";
  const std::string url = "https://doi.org/10.1256/003590002320603584";
  struct Row {
    const char* what;
    Platform os;
    std::string address;
    bool safari;
    OpenRequest expected;
  };
  const Row rows[] = {
      {"linux page", Platform::linux_os, page, false, {Way::spawn, {"xdg-open", page}}},
      {"linux ignores safari", Platform::linux_os, url, true, {Way::spawn, {"xdg-open", url}}},
      {"macos default browser", Platform::macos_os, url, false, {Way::spawn, {"open", url}}},
      {"macos safari", Platform::macos_os, "file:///x/Help.html", true,
       {Way::spawn, {"open", "-a", "Safari", "file:///x/Help.html"}}},
      {"windows shell verb", Platform::windows_os, "C:\\TARVEK\\Help.html", false,
       {Way::shell_open, {"open", "C:\\TARVEK\\Help.html"}}},
      {"windows ignores safari", Platform::windows_os, url, true, {Way::shell_open, {"open", url}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto got = open_request(r.os, r.address, r.safari);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, r.expected);
  }
  EXPECT_FALSE(open_request(Platform::other_os, url, false).has_value());
}

TEST(BrowserLauncher, PassesItsPlatformsRequestToTheStarter) {
  std::vector<OpenRequest> started;
  bool answer = true;
  auto starter = [&](const OpenRequest& r) {
    started.push_back(r);
    return answer;
  };
  BrowserLauncher mac(Platform::macos_os, starter);
  EXPECT_TRUE(mac.open("file:///x/Help.html", true));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (OpenRequest{Way::spawn, {"open", "-a", "Safari", "file:///x/Help.html"}}));

  answer = false;  // e.g. no Safari: reported to the caller, never thrown
  EXPECT_FALSE(mac.open("file:///x/Help.html", true));

  BrowserLauncher other(Platform::other_os, starter);
  EXPECT_FALSE(other.open("https://example.org", false));
  EXPECT_EQ(started.size(), 2u);  // nothing to start there
}

// A scratch folder removed at the end.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("tarvek_launch_" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
};

// A name a shell would split, expand or run.
const char* const hostile_name = "a b;touch pwned $(id) `id` 'q\" *";

TEST(SpawnProgram, StartsTheProgramWithEachWordAsOneArgument) {
  Scratch s;
  const fs::path target = s.dir / hostile_name;
  const auto pid = spawn_program({"touch", target.string()});
  ASSERT_TRUE(pid.has_value());
  int status = 0;
  ASSERT_EQ(::waitpid(static_cast<pid_t>(*pid), &status, 0), static_cast<pid_t>(*pid));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(s.dir / "pwned"));
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir), fs::directory_iterator{}), 1);
}

TEST(SpawnProgram, ReportsWhatCannotStart) {
  EXPECT_FALSE(spawn_program({}).has_value());
  EXPECT_FALSE(spawn_program({""}).has_value());
  EXPECT_FALSE(spawn_program({"tarvek-no-such-opener-anywhere"}).has_value());
}

// PATH set for one test, restored after it.
struct PathOverride {
  std::string old;
  explicit PathOverride(const std::string& path) : old(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() { ::setenv("PATH", old.c_str(), 1); }
};

bool appears_within_seconds(const fs::path& p, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(p);
}

TEST(BrowserLauncher, OnLinuxRunsXdgOpenFoundOnThePath) {
  // A stand-in "xdg-open" that creates the file it is given proves that the
  // real launcher finds the opener on PATH and passes the address whole.
  Scratch s;
  fs::create_symlink("/usr/bin/touch", s.dir / "xdg-open");
  const fs::path address = s.dir / hostile_name;
  {
    PathOverride path(s.dir.string());
    BrowserLauncher launcher(Platform::linux_os);
    EXPECT_TRUE(launcher.open(address.string(), false));
  }
  EXPECT_TRUE(appears_within_seconds(address, 10));
  EXPECT_FALSE(fs::exists(s.dir / "pwned"));
}

TEST(BrowserLauncher, WithoutAnOpenerReportsFailure) {
  Scratch s;  // an empty PATH folder: no xdg-open anywhere
  PathOverride path(s.dir.string());
  BrowserLauncher launcher(Platform::linux_os);
  EXPECT_FALSE(launcher.open("https://example.org", false));
}

}  // namespace
}  // namespace tarvek::app
