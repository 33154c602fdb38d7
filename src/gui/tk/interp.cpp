#include "tk/interp.h"

#include <tk.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tarvek::tk {
namespace {

// The plain C locale (LANG unset, as under some launchers and services) names
// ASCII only, and Tcl would take ISO 8859-1 for it, garbling every file name
// with other letters. UTF-8 extends ASCII and is what desktops name files in.
bool plain_c_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
      return std::strcmp(value, "C") == 0 || std::strcmp(value, "POSIX") == 0;
  }
  return true;
}

std::once_flag tcl_started;

// Events that only ask a window to draw itself again; all others wait.
Tk_RestrictAction drawing_events_only(ClientData, XEvent* event) {
  switch (event->type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
    case MapNotify:
    case UnmapNotify:
    case VisibilityNotify:
      return TK_PROCESS_EVENT;
    default:
      return TK_DEFER_EVENT;
  }
}

std::string call_objv(Tcl_Interp* interp, std::vector<Tcl_Obj*>& objs, bool* ok) {
  for (Tcl_Obj* o : objs) Tcl_IncrRefCount(o);
  const int code = Tcl_EvalObjv(interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* o : objs) Tcl_DecrRefCount(o);
  *ok = code == TCL_OK;
  return Tcl_GetStringResult(interp);
}

}  // namespace

void init_tcl(const char* argv0) {
  std::call_once(tcl_started, [argv0] {
    Tcl_FindExecutable(argv0);
    if (plain_c_locale()) Tcl_SetSystemEncoding(nullptr, "utf-8");
  });
}

Interp::Interp(bool with_tk, const std::string& app_name) {
  init_tcl(nullptr);
  interp_ = Tcl_CreateInterp();
  if (Tcl_Init(interp_) != TCL_OK) {
    std::string msg = Tcl_GetStringResult(interp_);
    Tcl_DeleteInterp(interp_);
    throw TclError("Tcl could not start: " + msg);
  }
  if (with_tk && !app_name.empty()) {
    // Tk_Init takes its options from argv, as a wish command line would.
    Tcl_SetVar2(interp_, "argv", nullptr, list({"-name", app_name}).c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp_, "argc", nullptr, "2", TCL_GLOBAL_ONLY);
  }
  if (with_tk && Tk_Init(interp_) != TCL_OK) {
    std::string msg = Tcl_GetStringResult(interp_);
    Tcl_DeleteInterp(interp_);
    throw TclError("Tk could not start: " + msg);
  }
}

Interp::~Interp() {
  if (interp_ != nullptr) {
    // Destroying "." first lets Tk tear its widgets down in order.
    if (Tk_MainWindow(interp_) != nullptr) try_call({"destroy", "."});
    Tcl_DeleteInterp(interp_);
  }
}

std::string Interp::call(const Words& words) {
  std::string result;
  if (!try_call(words, &result)) throw TclError(result);
  return result;
}

std::string Interp::call(std::initializer_list<std::string_view> words) {
  return call(Words(words.begin(), words.end()));
}

bool Interp::try_call(const Words& words, std::string* result) {
  std::vector<Tcl_Obj*> objs;
  objs.reserve(words.size());
  for (const auto& w : words) objs.push_back(Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
  bool ok = false;
  std::string text = call_objv(interp_, objs, &ok);
  if (result != nullptr) *result = std::move(text);
  return ok;
}

void Interp::set_var(const std::string& name, const std::string& value) {
  Tcl_Obj* v = Tcl_NewStringObj(value.data(), static_cast<int>(value.size()));
  if (Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, v, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr)
    throw TclError(Tcl_GetStringResult(interp_));
}

std::string Interp::get_var(const std::string& name) {
  Tcl_Obj* v = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (v == nullptr) throw TclError(Tcl_GetStringResult(interp_));
  return Tcl_GetString(v);
}

void Interp::run_idle_tasks() {
  while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT) != 0) {
  }
}

void Interp::process_events() {
  while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
  }
}

void Interp::draw_now() {
  // "update idletasks" also syncs with the display, so the exposures that the
  // requests sent so far cause are in the queue before the loop below.
  try_call({"update", "idletasks"});
  ClientData previous_arg = nullptr;
  Tk_RestrictProc* previous = Tk_RestrictEvents(drawing_events_only, nullptr, &previous_arg);
  while (Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_DONT_WAIT) != 0) {
  }
  Tk_RestrictEvents(previous, previous_arg, &previous_arg);
  try_call({"update", "idletasks"});
}

std::string list(const Words& elements) {
  Tcl_Obj* l = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(l);
  for (const auto& e : elements)
    Tcl_ListObjAppendElement(nullptr, l, Tcl_NewStringObj(e.data(), static_cast<int>(e.size())));
  std::string text = Tcl_GetString(l);
  Tcl_DecrRefCount(l);
  return text;
}

Words split_list(Interp& interp, const std::string& list_text) {
  Tcl_Obj* l = Tcl_NewStringObj(list_text.data(), static_cast<int>(list_text.size()));
  Tcl_IncrRefCount(l);
  int count = 0;
  Tcl_Obj** items = nullptr;
  Words out;
  if (Tcl_ListObjGetElements(interp.raw(), l, &count, &items) == TCL_OK)
    for (int i = 0; i < count; ++i) out.emplace_back(Tcl_GetString(items[i]));
  Tcl_DecrRefCount(l);
  return out;
}

}  // namespace tarvek::tk
