// Command and WriteTrace: C++ callables registered as a Tcl command or as a
// variable's write trace. Used for every widget command, binding and watcher.
// Guarantees: no C++ exception crosses into Tcl; each goes with its owner, and
// either the handle or the interpreter may be deleted first.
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
  Command() noexcept;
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
// A watcher that throws is reported as a Tcl background error (the user's
// error box); the write itself stands.
class WriteTrace {
 public:
  WriteTrace() noexcept;
  WriteTrace(Interp& interp, std::string variable, std::function<void()> on_write);
  ~WriteTrace();
  WriteTrace(WriteTrace&& other) noexcept;
  WriteTrace& operator=(WriteTrace&& other) noexcept;
  WriteTrace(const WriteTrace&) = delete;
  WriteTrace& operator=(const WriteTrace&) = delete;

  // False once the interpreter was deleted (or for an empty handle).
  bool alive() const;

 struct State;  // public so the Tcl callbacks can reach it

 private:
  std::unique_ptr<State> state_;
  void release();
};

}  // namespace tarvek::tk
