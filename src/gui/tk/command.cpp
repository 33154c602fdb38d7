/*
 * Ties C++ callbacks to a Tcl interpreter as commands and as watchers of variable writes, each
 * registration lasting as long as its owning object. Tcl holds a raw pointer to a heap-allocated
 * state and hands it back to a static function, which runs the callback and turns exceptions into
 * Tcl errors. Either side may go first: the destructor unregisters, while a notice from Tcl clears
 * the alive flag so that the destructor leaves Tcl alone.
 */
#include "tk/command.h"

#include <exception>

namespace tarvek::tk {

// Tcl keeps this address as client data, so the state sits on the heap and stays put when the
// owning Command is moved.
struct Command::State {
  Tcl_Interp* interp = nullptr;
  std::string name;
  Callback callback;
  int min_args = 0;
  // A negative value means no upper limit.
  int max_args = -1;
  Tcl_Command token = nullptr;
  bool alive = false;
};

namespace {

int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* state = static_cast<Command::State*>(data);
  // The command's own name is objv[0] and is not counted: with limits 4 and 4, objc 5 gives 4 and
  // passes, objc 4 gives 3 and gets the usage error.
  const int given = objc - 1;
  if (given < state->min_args || (state->max_args >= 0 && given > state->max_args)) {
    Tcl_WrongNumArgs(interp, 1, objv, nullptr);
    return TCL_ERROR;
  }
  // Tcl's C code is the caller, so no exception may leave this function; each becomes the
  // command's error result.
  try {
    Args args;
    args.reserve(static_cast<size_t>(given));
    for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
    state->callback(args);
  } catch (const std::exception& e) {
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
  state->alive = false;
  state->token = nullptr;
}

}  // namespace

Command::Command(Interp& interp, std::string name, Callback callback, int min_args, int max_args)
    : state_(std::make_unique<State>()) {
  state_->interp = interp.raw();
  state_->name = std::move(name);
  state_->callback = std::move(callback);
  state_->min_args = min_args;
  state_->max_args = max_args;
  // Creating a command under a name already in use makes Tcl delete the old one first, which runs
  // its deleted(). An older Command of that name is then no longer alive, and its release cannot
  // remove this new command.
  state_->token = Tcl_CreateObjCommand(state_->interp, state_->name.c_str(), dispatch, state_.get(), deleted);
  state_->alive = true;
}

Command::Command() noexcept = default;

Command::~Command() { release(); }

Command::Command(Command&& other) noexcept : state_(std::move(other.state_)) {}

Command& Command::operator=(Command&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

// The state is freed last, because deleting the command makes Tcl call deleted(), which still
// writes to it.
void Command::release() {
  if (state_ && state_->alive) {
    Tcl_DeleteCommandFromToken(state_->interp, state_->token);
  }
  state_.reset();
}

// A default-constructed or moved-from Command has no state, hence the static empty string to refer
// to.
const std::string& Command::name() const {
  static const std::string empty;
  return state_ ? state_->name : empty;
}

bool Command::alive() const { return state_ && state_->alive; }

struct WriteTrace::State {
  Tcl_Interp* interp = nullptr;
  std::string variable;
  std::function<void()> on_write;
  bool alive = false;
};

namespace {

// Tcl removes a trace only if flags, function and client data match those it was set with, so both
// calls share this constant.
constexpr int trace_flags = TCL_GLOBAL_ONLY | TCL_TRACE_WRITES;

// A failed watcher goes out as a background error rather than as the trace's
// error result: Tk's scale ignores the status of writes to its variable, so a
// result would be lost there. The interpreter's own result is left as it was.
void report_in_background(Tcl_Interp* interp, Tcl_Obj* message) {
  // Holding a reference lets the final decrement free the message even when the interpreter is
  // being deleted and nothing else took it.
  Tcl_IncrRefCount(message);
  if (!Tcl_InterpDeleted(interp)) {
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_SetObjResult(interp, message);
    Tcl_BackgroundException(interp, TCL_ERROR);
    Tcl_RestoreInterpState(interp, saved);
  }
  Tcl_DecrRefCount(message);
}

char* on_trace(ClientData data, Tcl_Interp* interp, const char* name, const char*, int flags) {
  if ((flags & TCL_TRACE_WRITES) == 0) return nullptr;
  auto* state = static_cast<WriteTrace::State*>(data);
  // The watcher may remove its own trace: `state` is not used after it.
  try {
    state->on_write();
  } catch (const std::exception& e) {
    report_in_background(interp, Tcl_NewStringObj(e.what(), -1));
  } catch (...) {
    // Takes the name from Tcl's argument, since the state may be gone by now.
    report_in_background(interp, Tcl_ObjPrintf("unknown error in watcher of \"%s\"", name));
  }
  return nullptr;
}

void interp_deleted(ClientData data, Tcl_Interp*) {
  // The interpreter went first: its traces went with it.
  static_cast<WriteTrace::State*>(data)->alive = false;
}

}  // namespace

WriteTrace::WriteTrace(Interp& interp, std::string variable, std::function<void()> on_write)
    : state_(std::make_unique<State>()) {
  state_->interp = interp.raw();
  state_->variable = std::move(variable);
  state_->on_write = std::move(on_write);
  if (Tcl_TraceVar2(state_->interp, state_->variable.c_str(), nullptr, trace_flags, on_trace, state_.get()) !=
      TCL_OK)
    throw TclError(Tcl_GetStringResult(state_->interp));
  // Untracing needs a live interpreter, so its deletion must be noted before release() runs.
  Tcl_CallWhenDeleted(state_->interp, interp_deleted, state_.get());
  state_->alive = true;
}

WriteTrace::WriteTrace() noexcept = default;

WriteTrace::~WriteTrace() { release(); }

WriteTrace::WriteTrace(WriteTrace&& other) noexcept : state_(std::move(other.state_)) {}

WriteTrace& WriteTrace::operator=(WriteTrace&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool WriteTrace::alive() const { return state_ && state_->alive; }

void WriteTrace::release() {
  if (state_ && state_->alive) {
    Tcl_UntraceVar2(state_->interp, state_->variable.c_str(), nullptr, trace_flags, on_trace, state_.get());
    // Without this, a later deletion of the interpreter would call interp_deleted on freed state.
    Tcl_DontCallWhenDeleted(state_->interp, interp_deleted, state_.get());
  }
  state_.reset();
}

}  // namespace tarvek::tk
