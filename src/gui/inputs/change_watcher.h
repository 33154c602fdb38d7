// The change watcher: keeps the Plot button's label true between presses.
// Installed as a write trace on the eight input variables.
// Guarantees: reads entries only up to the first changed one.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void callback(app::App& app);

// "Plot" in white, or "Update Plot" in the platform's warning colour.
enum class PlotLabel { plot, update_plot };
void set_plot_label(app::App& app, PlotLabel label);

}  // namespace tarvek::inputs
