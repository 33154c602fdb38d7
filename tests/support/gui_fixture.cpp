#include "support/gui_fixture.h"

#include <tk.h>

#include "app/widgets.h"
#include "shell/startup.h"

namespace tarvek::testing {

void GuiFixture::SetUp() {
  interp_ = shell::make_interpreter();
  app_ = shell::build_main_window(*interp_, platform(), kit_style(), dialogs, launcher);
  settle();
}

void GuiFixture::TearDown() {
  app_.reset();
  interp_.reset();
}

void GuiFixture::set_entry(const char* entry, const std::string& text) {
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
  Tk_PhotoHandle photo =
      Tk_FindPhoto(interp_->raw(), app_->figure_page(index).photo.c_str());
  if (photo == nullptr) return {};
  Tk_PhotoImageBlock block;
  Tk_PhotoGetImage(photo, &block);
  std::string rgba;
  rgba.reserve(static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height) * 4);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      const unsigned char* px = block.pixelPtr + y * block.pitch + x * block.pixelSize;
      for (int c = 0; c < 4; ++c) rgba.push_back(static_cast<char>(px[block.offset[c]]));
    }
  return rgba;
}

}  // namespace tarvek::testing
