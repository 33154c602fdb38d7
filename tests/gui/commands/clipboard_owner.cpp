// Another application for the clipboard tests: owns the clipboard with the
// text of its one argument, prints "ready", and serves requests until its
// standard input closes.
#include <poll.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) return 1;
  auto run = [&](std::initializer_list<const char*> words) {
    Tcl_Obj* objs[8] = {};
    int n = 0;
    for (const char* w : words) {
      objs[n] = Tcl_NewStringObj(w, -1);
      Tcl_IncrRefCount(objs[n]);
      ++n;
    }
    const int rc = Tcl_EvalObjv(interp, n, objs, TCL_EVAL_GLOBAL);
    for (int i = 0; i < n; ++i) Tcl_DecrRefCount(objs[i]);
    return rc == TCL_OK;
  };
  if (!run({"wm", "withdraw", "."}) || !run({"clipboard", "clear"}) ||
      !run({"clipboard", "append", "--", argv[1]}) || !run({"update"}))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  pollfd in{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
    }
    if (poll(&in, 1, 5) > 0) break;  // end of input: the test is done
  }
  return 0;
}
