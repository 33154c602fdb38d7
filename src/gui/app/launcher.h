// Launcher: opens a web address or a local HTML file in a browser tab.
// The real form starts the platform's opener with an argument vector, never
// through a shell; tests inject a recorder. Failures are reported by `false`.
#pragma once

#include <string>

namespace tarvek::app {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // `address` is a URL or a full file path; `safari` asks for the Safari
  // browser (macOS help page).
  virtual bool open(const std::string& address, bool safari) = 0;
};

}  // namespace tarvek::app
