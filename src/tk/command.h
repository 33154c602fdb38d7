// Command: a C++ callable registered as a Tcl command.
// Used for every widget command, binding and trace the GUI installs.
// Guarantees: no C++ exception crosses into Tcl; the command goes with its owner.
#pragma once

#include <tcl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tk/interp.h"

namespace tarvek::tk {

// The words the command was called with, its own name excluded.
using Args = std::vector<std::string>;
using Callback = std::function<void(const Args&)>;

class Command {
 public:
  Command() = default;
  // Registers `name`; `min_args`..`max_args` words are accepted after the
  // name (max -1: any number), otherwise Tcl's "wrong # args" error is raised.
  Command(Interp& interp, std::string name, Callback callback, int min_args = 0,
          int max_args = -1);
  ~Command();
  Command(Command&& other) noexcept;
  Command& operator=(Command&& other) noexcept;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const std::string& name() const;
  bool alive() const;

 struct State;  // public so the Tcl callbacks can reach it

 private:
  std::unique_ptr<State> state_;
  void release();
};

// A write trace on a global Tcl variable; removed when the handle goes.
class WriteTrace {
 public:
  WriteTrace() = default;
  WriteTrace(Interp& interp, std::string variable, std::function<void()> on_write);
  ~WriteTrace();
  WriteTrace(WriteTrace&& other) noexcept;
  WriteTrace& operator=(WriteTrace&& other) noexcept;
  WriteTrace(const WriteTrace&) = delete;
  WriteTrace& operator=(const WriteTrace&) = delete;

 struct State;  // public so the Tcl callbacks can reach it

 private:
  std::unique_ptr<State> state_;
  void release();
};

}  // namespace tarvek::tk
