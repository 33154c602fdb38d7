/*
 * Opens a fixed-size window with a picture and a close button, first destroying one that is still
 * open.
 */
#include "shell/graph_interpretation.h"

#include "app/widgets.h"

namespace tarvek::shell {

namespace w = app::w;

void open_close_graph_interpretation(app::App& app) {
  // Destroying a window the user already closed is harmless in Tk.
  app.tk.call({"destroy", w::graph_interpr_window});
  const std::string win = w::graph_interpr_window;
  app.tk.call({"toplevel", win});
  app.tk.call({"wm", "title", win, "Graph Interpretation"});
  app.tk.call({"wm", "geometry", win, "697x746"});
  app.tk.call({"wm", "resizable", win, "0", "0"});
  app.tk.call({"label", win + ".picture", "-image", w::img_graph_interpr, "-borderwidth", "0"});
  app.tk.call({"place", win + ".picture", "-x", "0", "-y", "0", "-anchor", "nw"});
  app.tk.call({"ttk::button", win + ".close", "-text", "close window", "-command",
               tk::list({"destroy", win})});
  // The position is a fraction of the window: 0.44 of 697 is about 307 pixels across, 0.95 of 746
  // about 709 down.
  app.tk.call({"place", win + ".close", "-relx", "0.44", "-rely", "0.95", "-anchor", "nw"});
  app.graph_interpr_window_open = true;
}

}  // namespace tarvek::shell
