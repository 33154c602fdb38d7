// Browser launcher: the real Launcher, which hands an address to the
// platform's opener (xdg-open, macOS "open", the Windows shell's open verb).
// Guarantees: the address is always one argument; no shell ever parses it.
#pragma once

#include <tcl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/launcher.h"
#include "app/platform.h"

namespace tarvek::app {

// How one address is handed to the platform.
struct OpenRequest {
  enum class Way {
    spawn,       // start `argv[0]` (searched on PATH) with `argv` as its arguments
    shell_open,  // the Windows shell's verb `argv[0]` on the address `argv[1]`
  };
  Way way = Way::spawn;
  std::vector<std::string> argv;

  bool operator==(const OpenRequest&) const = default;
};

// The request that opens `address` on `os`; `safari` asks for Safari on
// macOS and is ignored elsewhere. Nothing for a platform without an opener.
std::optional<OpenRequest> open_request(Platform os, const std::string& address, bool safari);

// Starts `argv[0]` (searched on PATH) with `argv`, without a shell and without
// waiting for it. Returns its process id, or nothing when it could not start.
std::optional<long> spawn_program(const std::vector<std::string>& argv);

// Openers it starts itself are collected as they end, from a Tcl timer that
// runs only while one is outstanding: no zombie is left behind, no SIGCHLD
// handler is installed, and no other child of the process is ever waited for.
// Starting an opener therefore needs Tcl set up in this thread (an
// interpreter exists), and the collecting happens in Tcl's event loop.
class BrowserLauncher : public Launcher {
 public:
  // Carries out one request; true when the opener was started.
  using Starter = std::function<bool(const OpenRequest&)>;

  // Without `start`, requests are carried out on this system.
  explicit BrowserLauncher(Platform os, Starter start = {});
  ~BrowserLauncher() override;
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  bool open(const std::string& address, bool safari) override;

 private:
  bool start_here(const OpenRequest& request);
  void reap_finished();
  void watch_children();
  static void on_reap_timer(ClientData launcher);

  Platform os_;
  Starter start_;
  std::vector<long> children_;  // openers started here and not yet reaped
  Tcl_TimerToken reap_timer_ = nullptr;
  int reap_delay_ms_ = 0;       // grows while an opener keeps running
};

}  // namespace tarvek::app
