#include "app/browser_launcher.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include <algorithm>
#include <cerrno>

namespace tarvek::app {

namespace {

// Most openers hand the address over and end within a moment; one that
// starts the browser itself lives as long as the browser, so the checks
// thin out to one every few seconds.
constexpr int first_reap_delay_ms = 50;
constexpr int longest_reap_delay_ms = 4000;

}  // namespace

std::optional<OpenRequest> open_request(Platform os, const std::string& address, bool safari) {
  switch (os) {
    case Platform::linux_os:
      return OpenRequest{OpenRequest::Way::spawn, {"xdg-open", address}};
    case Platform::macos_os:
      if (safari) return OpenRequest{OpenRequest::Way::spawn, {"open", "-a", "Safari", address}};
      return OpenRequest{OpenRequest::Way::spawn, {"open", address}};
    case Platform::windows_os:
      return OpenRequest{OpenRequest::Way::shell_open, {"open", address}};
    case Platform::other_os:
      return std::nullopt;
  }
  return std::nullopt;
}

#if defined(_WIN32)

std::optional<long> spawn_program(const std::vector<std::string>&) { return std::nullopt; }

namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

bool shell_open(const std::string& verb, const std::string& address) {
  const std::wstring v = widen(verb);
  const std::wstring a = widen(address);
  // ShellExecute reports success with a value above 32.
  const auto code = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, v.c_str(), a.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return code > 32;
}

}  // namespace

#else

std::optional<long> spawn_program(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return std::nullopt;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return std::nullopt;
  // The opener must not inherit the GUI's blocked or ignored signals, and it
  // leaves our session so that closing the terminal keeps the browser alive.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(POSIX_SPAWN_SETSID)
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::nullopt;
  return static_cast<long>(pid);
}

#endif

BrowserLauncher::BrowserLauncher(Platform os, Starter start) : os_(os), start_(std::move(start)) {}

BrowserLauncher::~BrowserLauncher() {
  if (reap_timer_ != nullptr) Tcl_DeleteTimerHandler(reap_timer_);
  reap_finished();
}

bool BrowserLauncher::open(const std::string& address, bool safari) {
  const auto request = open_request(os_, address, safari);
  if (!request) return false;
  return start_ ? start_(*request) : start_here(*request);
}

bool BrowserLauncher::start_here(const OpenRequest& request) {
  reap_finished();
  switch (request.way) {
    case OpenRequest::Way::spawn: {
      const auto pid = spawn_program(request.argv);
      if (!pid) return false;
      children_.push_back(*pid);
      reap_delay_ms_ = first_reap_delay_ms;
      watch_children();
      return true;
    }
    case OpenRequest::Way::shell_open:
#if defined(_WIN32)
      return request.argv.size() == 2 && shell_open(request.argv[0], request.argv[1]);
#else
      return false;
#endif
  }
  return false;
}

void BrowserLauncher::reap_finished() {
#if !defined(_WIN32)
  // Only our own openers, by their ids, and never waiting: a child that has
  // ended is collected, one still running stays on the list. An id the
  // system no longer knows as our child is dropped.
  std::erase_if(children_, [](long pid) {
    int status = 0;
    pid_t got;
    do {
      got = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    return got != 0;
  });
#endif
}

void BrowserLauncher::watch_children() {
  if (children_.empty()) return;
  if (reap_timer_ != nullptr) Tcl_DeleteTimerHandler(reap_timer_);
  reap_timer_ = Tcl_CreateTimerHandler(reap_delay_ms_, &BrowserLauncher::on_reap_timer, this);
}

// Called by Tcl's event loop: a C frame, and nothing here can throw.
void BrowserLauncher::on_reap_timer(ClientData launcher) {
  auto* self = static_cast<BrowserLauncher*>(launcher);
  self->reap_timer_ = nullptr;
  self->reap_finished();
  self->reap_delay_ms_ = std::min(self->reap_delay_ms_ * 2, longest_reap_delay_ms);
  self->watch_children();
}

}  // namespace tarvek::app
