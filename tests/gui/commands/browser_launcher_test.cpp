// The browser launcher: what each platform is asked to run, and that the
// address reaches the opener as one argument, never through a shell.
#include "app/browser_launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tk/interp.h"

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
  tk::Interp tcl(false);  // the launcher watches its openers from Tcl's event loop
  {
    PathOverride path(s.dir.string());
    BrowserLauncher launcher(Platform::linux_os);
    EXPECT_TRUE(launcher.open(address.string(), false));
  }
  EXPECT_TRUE(appears_within_seconds(address, 10));
  EXPECT_FALSE(fs::exists(s.dir / "pwned"));
}

// Child processes of this test whose command name is `name`, from /proc;
// a zombie keeps its entry there until it is collected.
std::vector<pid_t> children_named(const std::string& name) {
  std::vector<pid_t> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ..."; comm may hold blanks, so cut at the last ')'.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
    const long ppid = std::strtol(line.c_str() + close + 4, nullptr, 10);
    if (ppid == ::getpid() && line.substr(open + 1, close - open - 1) == name)
      out.push_back(static_cast<pid_t>(std::stol(line)));
  }
  return out;
}

TEST(BrowserLauncher, ReapsItsOpenerWhenItEndsAndLeavesOtherChildrenAlone) {
  Scratch s;
  fs::create_symlink("/bin/true", s.dir / "xdg-open");  // ends at once, like most openers
  tk::Interp tcl(false);
  // A child of the test itself: the launcher must never collect it.
  const auto own = spawn_program({"sleep", "0.2"});
  ASSERT_TRUE(own.has_value());

  PathOverride path(s.dir.string());
  BrowserLauncher launcher(Platform::linux_os);
  const auto before = children_named("xdg-open");  // openers of earlier tests
  ASSERT_TRUE(launcher.open("https://example.org", false));
  std::optional<pid_t> opener;
  for (pid_t child : children_named("xdg-open"))
    if (std::find(before.begin(), before.end(), child) == before.end()) opener = child;
  ASSERT_TRUE(opener.has_value());

  // No further launch comes: the opener must still be collected once it ends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const fs::path entry = "/proc/" + std::to_string(*opener);
  while (fs::exists(entry) && std::chrono::steady_clock::now() < until) {
    tcl.process_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(entry)) << "the opener is left as a zombie";

  int status = 0;
  EXPECT_EQ(::waitpid(static_cast<pid_t>(*own), &status, 0), static_cast<pid_t>(*own));
}

TEST(BrowserLauncher, WithoutAnOpenerReportsFailure) {
  Scratch s;  // an empty PATH folder: no xdg-open anywhere
  PathOverride path(s.dir.string());
  BrowserLauncher launcher(Platform::linux_os);
  EXPECT_FALSE(launcher.open("https://example.org", false));
}

}  // namespace
}  // namespace tarvek::app
