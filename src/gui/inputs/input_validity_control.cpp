/*
 * Turns the collected input errors into a report and keeps the indicator button in step with the
 * fault level. The button is built here but not packed; show_fault_indicator does that later in
 * the press, so the calls must come in this order.
 */
#include "inputs/input_validity_control.h"

#include "analysis/fault_report.h"
#include "app/widgets.h"
#include "engine/number_text.h"
#include "inputs/fault_indicator_form.h"
#include "tk/options.h"

namespace tarvek::inputs {

namespace {

namespace w = app::w;

constexpr const char* input_error_title = "Input Error";

void show_report(app::App& app) { app.dialogs.error_box(input_error_title, app.state.text_error_message); }

// The handler reads the report from app.state at the time of the click, so a button kept over
// several presses still shows the latest one.
std::string indicator_command(app::App& app) {
  const std::string name = "tarvek_show_input_error";
  if (app.tk.call({"info", "commands", name}).empty())
    app.command(name, [&app](const tk::Args&) { show_report(app); });
  return name;
}

// Optional fields go through add_option, while those with a plain type are passed every time.
void build_indicator(app::App& app, const FaultIndicatorForm& f) {
  tk::Words frame{"frame", w::Error_Info_Button_border, "-highlightthickness", "1",
                  "-borderwidth", "0", "-padx", "0", "-pady", "0"};
  tk::add_option(frame, "-highlightbackground", f.ring_colour);
  tk::add_option(frame, "-highlightcolor", f.ring_colour);
  app.tk.call(frame);
  tk::Words place{"place", w::Error_Info_Button_border};
  if (f.rel_y) tk::add_option(place, "-rely", engine::shortest_text(*f.rel_y));
  tk::add_option(place, "-x", f.x);
  app.tk.call(place);

  tk::Words button{"button", w::Error_Info_Button, "-anchor", f.anchor, "-foreground", f.foreground,
                   "-borderwidth", std::to_string(f.border_width), "-height",
                   std::to_string(f.height), "-cursor", f.cursor};
  tk::add_option(button, "-text", f.text);
  tk::add_option(button, "-relief", f.relief);
  tk::add_option(button, "-width", f.width);
  tk::add_option(button, "-font", f.font);
  tk::add_option(button, "-padx", f.padx);
  tk::add_option(button, "-pady", f.pady);
  tk::add_option(button, "-activebackground", f.active_background);
  tk::add_option(button, "-activeforeground", f.active_foreground);
  if (f.disabled) {
    // Tk draws a disabled button in its own disabled colour, so the form's foreground has to be
    // given again here.
    button.insert(button.end(), {"-state", "disabled", "-disabledforeground", f.foreground});
  }
  if (f.clickable) button.insert(button.end(), {"-command", indicator_command(app)});
  app.tk.call(button);  // shown only after the run decision
}

}  // namespace

void input_validity_control(app::App& app) {
  auto& s = app.state;
  // Stored before the dialog opens, because show_report takes its text from the state.
  s.text_error_message = analysis::build_fault_report(s.input_error_message);
  // Stands before the early return below, so the dialog appears at each press with level 2, even
  // when the indicator is reused.
  if (s.ifault == 2) show_report(app);

  // A new window costs the window system several round trips (its input
  // context among them), at every press.
  if (app.fault_indicator_level == s.ifault && app.tk.call({"winfo", "exists", w::Error_Info_Button}) == "1") return;
  app.tk.call({"destroy", w::Error_Info_Button_border});
  build_indicator(app, fault_indicator_form(s.ifault, app.os));
  // Remembered for the comparison at the next press, which skips the rebuild if the level is the
  // same.
  app.fault_indicator_level = s.ifault;
}

void show_fault_indicator(app::App& app) { app.tk.call({"pack", w::Error_Info_Button}); }

}  // namespace tarvek::inputs
