/*
 * Keeps the Plot button's caption in step with the inputs. The watcher hands watch_decision a
 * lookup for the watched Tk variables together with the application state, then turns the verdict
 * into one of two button labels or leaves the button alone.
 */
#include "inputs/change_watcher.h"

#include "app/widgets.h"
#include "inputs/watch_decision.h"

namespace tarvek::inputs {

namespace w = app::w;

void set_plot_label(app::App& app, PlotLabel label) {
  if (label == PlotLabel::plot) {
    app.tk.call({w::Plot_button, "configure", "-text", "Plot", "-foreground", "white"});
    return;
  }
  tk::Words words{w::Plot_button, "configure", "-text", "Update Plot"};
  // Without a colour from select, -foreground is left out of the command, so the button keeps the
  // text colour it already has.
  if (const auto colour = app.select("red", "red", "pink")) {
    words.push_back("-foreground");
    words.push_back(*colour);
  }
  app.tk.call(words);
}

void callback(app::App& app) {
  const auto read = [&app](WatchedInput in) -> std::string {
    switch (in) {
      case WatchedInput::positives: return app.tk.get_var(w::sv_positives);
      case WatchedInput::negatives: return app.tk.get_var(w::sv_negatives);
      case WatchedInput::slider: return app.tk.get_var(w::iv_slider);
      case WatchedInput::f1: return app.tk.get_var(w::sv_f1);
      case WatchedInput::h1: return app.tk.get_var(w::sv_h1);
      case WatchedInput::uauc: return app.tk.get_var(w::sv_uauc);
      case WatchedInput::title: return app.tk.get_var(w::sv_title);
    }
    return {};
  };
  switch (watch_decision(app.state, read)) {
    case WatchVerdict::unchanged: set_plot_label(app, PlotLabel::plot); break;
    case WatchVerdict::changed: set_plot_label(app, PlotLabel::update_plot); break;
    // Neither caption nor colour is touched, so the label set by the last other verdict stays.
    case WatchVerdict::keep: break;
  }
}

}  // namespace tarvek::inputs
