/*
 * Ties C++ callables to Tcl commands and to write traces on variables. Each handle owns a heap
 * State whose address Tcl keeps as client data, so moving a handle leaves that address valid. Tcl
 * calls back with the pointer, and exceptions from the callable are caught before they reach it.
 * Release unregisters first and frees the State afterwards; the interpreter is not owned and must
 * still exist at that point.
 */
#include "tk/command.h"

#include <exception>

namespace tarvek::tk {

struct Command::State {
  Interp* interp = nullptr;
  std::string name;
  Callback callback;
  int min_args = 0;
  int max_args = -1;
  Tcl_Command token = nullptr;
  // True while Tcl holds the command; it keeps release() from deleting through a token Tcl has
  // already dropped.
  bool alive = false;
};

namespace {

int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* state = static_cast<Command::State*>(data);
  // objv[0] is the command's own name. With limits 1 and 2, a call with objc 2 gives 1 and passes,
  // while objc 4 gives 3 and is refused.
  const int given = objc - 1;
  if (given < state->min_args || (state->max_args >= 0 && given > state->max_args)) {
    Tcl_WrongNumArgs(interp, 1, objv, nullptr);
    return TCL_ERROR;
  }
  Args args;
  args.reserve(static_cast<size_t>(given));
  for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
  try {
    state->callback(args);
  } catch (const std::exception& e) {
    // The exception's text becomes the Tcl error message; -1 tells Tcl to read up to the
    // terminating NUL.
    Tcl_SetObjResult(interp, Tcl_NewStringObj(e.what(), -1));
    return TCL_ERROR;
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown error in command", -1));
    return TCL_ERROR;
  }
  return TCL_OK;
}

void deleted(ClientData data) {
  // Tcl deleted the command (interpreter teardown or rename): forget it.
  auto* state = static_cast<Command::State*>(data);
  // This also runs inside release(), during Tcl_DeleteCommandFromToken, so the State must not be
  // freed before that call returns.
  state->alive = false;
  state->token = nullptr;
}

}  // namespace

Command::Command(Interp& interp, std::string name, Callback callback, int min_args, int max_args)
    : state_(std::make_unique<State>()) {
  state_->interp = &interp;
  state_->name = std::move(name);
  state_->callback = std::move(callback);
  state_->min_args = min_args;
  state_->max_args = max_args;
  // Registering a name that is already taken makes Tcl delete the old command first, which marks
  // the older handle's State as not alive.
  state_->token = Tcl_CreateObjCommand(interp.raw(), state_->name.c_str(), dispatch, state_.get(), deleted);
  state_->alive = true;
}

Command::~Command() { release(); }

// The source is left with a null State, which release(), name() and alive() accept.
Command::Command(Command&& other) noexcept : state_(std::move(other.state_)) {}

Command& Command::operator=(Command&& other) noexcept {
  if (this != &other) {
    // When the new command took over this one's name, the old one is already dead here, so nothing
    // is deleted and the new registration survives.
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Command::release() {
  if (state_ && state_->alive) {
    Tcl_DeleteCommandFromToken(state_->interp->raw(), state_->token);
  }
  state_.reset();
}

const std::string& Command::name() const {
  // Static, so the reference returned for an empty handle stays valid.
  static const std::string empty;
  return state_ ? state_->name : empty;
}

bool Command::alive() const { return state_ && state_->alive; }

struct WriteTrace::State {
  Interp* interp = nullptr;
  std::string variable;
  std::function<void()> on_write;
};

namespace {

char* on_trace(ClientData data, Tcl_Interp*, const char*, const char*, int flags) {
  auto* state = static_cast<WriteTrace::State*>(data);
  if ((flags & TCL_TRACE_WRITES) != 0) {
    try {
      state->on_write();
    } catch (...) {
      // A watcher must never break the write that triggered it.
    }
  }
  // Null tells Tcl that the trace succeeded; a string here would make the write fail with that
  // message.
  return nullptr;
}

}  // namespace

WriteTrace::WriteTrace(Interp& interp, std::string variable, std::function<void()> on_write)
    : state_(std::make_unique<State>()) {
  state_->interp = &interp;
  state_->variable = std::move(variable);
  state_->on_write = std::move(on_write);
  Tcl_TraceVar2(interp.raw(), state_->variable.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                on_trace, state_.get());
}

WriteTrace::~WriteTrace() { release(); }

WriteTrace::WriteTrace(WriteTrace&& other) noexcept : state_(std::move(other.state_)) {}

WriteTrace& WriteTrace::operator=(WriteTrace&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

void WriteTrace::release() {
  if (state_) {
    // Tcl finds the trace by name, flags, function and client data, so these must match the
    // registration; the State address tells apart several traces on one variable.
    Tcl_UntraceVar2(state_->interp->raw(), state_->variable.c_str(), nullptr,
                    TCL_GLOBAL_ONLY | TCL_TRACE_WRITES, on_trace, state_.get());
  }
  state_.reset();
}

}  // namespace tarvek::tk
