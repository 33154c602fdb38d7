/*
 * Assigns the inputs, checks them and runs the decision, in that order; a throwing run still shows
 * the fault indicator but skips the save entries.
 */
#include "shell/plot_press.h"

#include "commands/menus.h"
#include "inputs/assign.h"
#include "inputs/input_validity_control.h"
#include "shell/run_control.h"

namespace tarvek::shell {

void plot_press(app::App& app) {
  inputs::assign(app);
  inputs::input_validity_control(app);
  try {
    run_decision(app);
  } catch (...) {
    inputs::show_fault_indicator(app);
    throw;
  }
  inputs::show_fault_indicator(app);
  commands::enable_save_entries(app);
}

}  // namespace tarvek::shell
