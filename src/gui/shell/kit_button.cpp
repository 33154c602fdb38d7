#include "shell/kit_button.h"

#include "tk/options.h"

namespace tarvek::shell {

void make_kit_button(app::App& app, const std::string& path, const KitButtonOptions& o) {
  tk::Words words{"button", path, "-text", o.text};
  tk::add_option(words, "-font", o.font);
  tk::add_option(words, "-foreground", o.foreground);
  tk::add_option(words, "-background", o.background);
  tk::add_option(words, "-activebackground", o.active_background);
  tk::add_option(words, "-activeforeground", o.active_foreground);
  tk::add_option(words, "-borderwidth", o.border_width);
  tk::add_option(words, "-padx", o.pad_x);
  tk::add_option(words, "-pady", o.pad_y);
  if (o.borderless) {
    words.insert(words.end(), {"-relief", "flat", "-highlightthickness", "0", "-borderwidth", "0"});
  }
  if (o.width_px || o.height_px) {
    // A plain button measures -width in characters unless it shows an image;
    // a blank 1-pixel image with the text centred over it gives pixel sizes.
    if (!app.tk.try_call({"image", "inuse", "kit_blank"}))
      app.tk.call({"image", "create", "photo", "kit_blank", "-width", "1", "-height", "1"});
    words.insert(words.end(), {"-image", "kit_blank", "-compound", "center"});
    tk::add_option(words, "-width", o.width_px);
    tk::add_option(words, "-height", o.height_px);
  }
  if (!o.command.empty()) words.insert(words.end(), {"-command", o.command});
  app.tk.call(words);
}

}  // namespace tarvek::shell
