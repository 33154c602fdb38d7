// The input panel: help labels, entries, the resolution scale, the file row,
// the Browse, Plot and Save buttons, and the watchers on the input variables.
// Start-up calls these in its fixed order, after the right-hand panel exists.
#pragma once

#include "app/app.h"

namespace tarvek::shell {

void build_buttons_and_help_labels(app::App& app);
void build_inputs(app::App& app);
void build_file_row(app::App& app);
void install_watchers(app::App& app);
void bind_plot_press(app::App& app);
void build_save_button(app::App& app);

}  // namespace tarvek::shell
