/*
 * Translates the verdict of analysis::watch_decision into the Plot button's label. The decision
 * gets a reader function instead of values, so a variable is fetched only when it is asked for.
 */
#include "inputs/change_watcher.h"

#include "analysis/watch_decision.h"
#include "app/widgets.h"
#include "inputs/input_widgets.h"

namespace tarvek::inputs {

namespace w = app::w;

void set_plot_label(app::App& app, PlotLabel label) {
  if (label == PlotLabel::plot) {
    app.tk.call({w::Plot_button, "configure", "-text", "Plot", "-foreground", "white"});
    return;
  }
  tk::Words words{w::Plot_button, "configure", "-text", "Update Plot"};
  // With no colour for the platform the option is left out, and the button keeps its present
  // foreground.
  if (const auto colour = app.select("red", "red", "pink")) {
    words.push_back("-foreground");
    words.push_back(*colour);
  }
  app.tk.call(words);
}

void callback(app::App& app) {
  const auto read = [&app](analysis::InputField field) { return app.tk.get_var(variable_of(field)); };
  switch (analysis::watch_decision(app.state, read)) {
    case analysis::WatchVerdict::unchanged: set_plot_label(app, PlotLabel::plot); break;
    case analysis::WatchVerdict::changed: set_plot_label(app, PlotLabel::update_plot); break;
    case analysis::WatchVerdict::keep: break;
  }
}

}  // namespace tarvek::inputs
