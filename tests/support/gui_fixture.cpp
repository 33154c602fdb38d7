/*
 * Drives the application's real main window from a test by sending Tcl commands to its widgets,
 * then running pending events so that their effects can be read back. All helpers share one
 * interpreter, which SetUp makes first.
 */
#include "support/gui_fixture.h"

#include "app/widgets.h"
#include "shell/startup.h"
#include "tk/pixel_image.h"

namespace tarvek::testing {

void GuiFixture::SetUp() {
  interp_ = shell::make_interpreter();
  app_ = shell::build_main_window(*interp_, platform(), kit_style(), dialogs, launcher);
  settle();
}

void GuiFixture::TearDown() {
  // The window goes before the interpreter it was built in.
  app_.reset();
  interp_.reset();
}

void GuiFixture::set_entry(const char* entry, const std::string& text) {
  // Clears old text, since insert adds to it.
  interp_->call({entry, "delete", "0", "end"});
  interp_->call({entry, "insert", "0", text});
}

std::string GuiFixture::entry_text(const char* entry) { return interp_->call({entry, "get"}); }

std::string GuiFixture::option(const char* widget, const char* name) {
  return interp_->call({widget, "cget", name});
}

void GuiFixture::press_plot() {
  interp_->call({"event", "generate", app::w::Plot_button, "<ButtonPress-1>"});
  settle();
}

std::string GuiFixture::shown_rgba(int index) {
  const std::vector<std::uint8_t> rgba = tk::image_rgba(*interp_, app_->figure_page(index).image);
  return {rgba.begin(), rgba.end()};
}

}  // namespace tarvek::testing
