// The input panel: help labels, entries, the resolution scale, the file row,
// the Browse, Plot and Save buttons, and the watchers on the input variables.
// Start-up calls these in its fixed order, after the right-hand panel exists.
#pragma once

#include "app/app.h"

namespace tarvek::app {

void build_buttons_and_help_labels(App& app);
void build_inputs(App& app);
void build_file_row(App& app);
void install_watchers(App& app);
void bind_plot_press(App& app);
void build_save_button(App& app);

}  // namespace tarvek::app
