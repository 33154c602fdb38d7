// Interp: one Tcl interpreter with Tk, owned for its whole lifetime.
// Used by every GUI handler to call Tk commands with argument vectors.
// Guarantees: no word passed to `call` is ever parsed as script text.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::tk {

// A Tcl error raised as C++: carries Tcl's own message.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a Tk call; every word becomes one Tcl object.
using Words = std::vector<std::string>;

// Starts Tcl for this process: gives it the program's path (`argv0`, may be
// null) and lets it take the encoding of file names from the locale. Only the
// first call counts; every Interp makes one (without the path) first, so no
// interpreter can run with Tcl's ISO 8859-1 default.
void init_tcl(const char* argv0);

class Interp {
 public:
  // Creates the interpreter, runs Tcl_Init and, when `with_tk`, Tk_Init
  // (which needs a display). A non-empty `app_name` is the name Tk registers
  // (`tk appname`, `send`, the X resource name); the main window's class is
  // that name with a capital first letter. Empty: Tk's default, "tk".
  explicit Interp(bool with_tk = true, const std::string& app_name = {});
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  Tcl_Interp* raw() const { return interp_; }

  // Runs one command whose words are passed as separate objects and returns
  // its result as text; a Tcl error becomes a TclError.
  std::string call(const Words& words);
  std::string call(std::initializer_list<std::string_view> words);
  // Like call, but a Tcl error is returned as false instead of thrown.
  bool try_call(const Words& words, std::string* result = nullptr);

  void set_var(const std::string& name, const std::string& value);
  std::string get_var(const std::string& name);

  // Lets Tk run its pending idle tasks (redraws, geometry), never input.
  void run_idle_tasks();
  // Processes every pending event (tests use it in place of the event loop).
  void process_events();
  // Brings the screen up to date without handling input, before work that
  // keeps the event loop waiting: runs the idle tasks, waits until the display
  // has taken every request, and lets the windows redraw what the display
  // asks for (areas a dialog that just closed uncovered). Key presses,
  // pointer events and every other event stay queued for the event loop.
  void draw_now();

 private:
  Tcl_Interp* interp_ = nullptr;
};

// A Tcl list in its canonical text, safe to pass as one word where Tk wants a
// list (file types, geometry options).
std::string list(const Words& elements);

// Splits a Tcl list text into its elements.
Words split_list(Interp& interp, const std::string& list_text);

}  // namespace tarvek::tk
