#include "commands/context_menu.h"

#include <optional>

#include "app/widgets.h"
#include "commands/menus.h"
#include "commands/tcl_commands.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;

// The primary selection, wherever on the display it lies.
std::optional<std::string> selection_text(app::App& app) {
  std::string text;
  if (!app.tk.try_call({"selection", "get"}, &text)) return std::nullopt;
  return text;
}

// Only these classes have text a user may cut from or paste into; asking
// anything else (a menu, a canvas) to "delete" could mean something else.
bool holds_editable_text(app::App& app, const std::string& widget) {
  std::string cls;
  if (widget.empty() || !app.tk.try_call({"winfo", "class", widget}, &cls)) return false;
  return cls == "Entry" || cls == "TEntry" || cls == "Text" || cls == "Spinbox" ||
         cls == "TSpinbox" || cls == "TCombobox";
}

// Fails when the widget's own text holds no selection.
bool delete_selection(app::App& app, const std::string& widget) {
  return app.tk.try_call({widget, "delete", "sel.first", "sel.last"});
}

void set_state(app::App& app, const char* label, bool enabled) {
  if (const auto index = menu_entry(app, w::right_click_menu, label))
    app.tk.call({w::right_click_menu, "entryconfigure", std::to_string(*index), "-state",
                 enabled ? "normal" : "disabled"});
}

}  // namespace

void build_context_menu(app::App& app) {
  const auto cut = ensure_command(app, "tarvek_cut_text", [&app](const tk::Args&) { cut_text(app); });
  const auto copy = ensure_command(app, "tarvek_copy_text", [&app](const tk::Args&) { copy_text(app); });
  const auto paste =
      ensure_command(app, "tarvek_paste_text", [&app](const tk::Args&) { paste_text(app); });
  const auto clear =
      ensure_command(app, "tarvek_clear_text", [&app](const tk::Args&) { clear_text(app); });
  const auto out =
      ensure_command(app, "tarvek_popup_focus_out", [&app](const tk::Args&) { popupFocusOut(app); });

  const std::string m = w::right_click_menu;
  app.tk.call({"menu", m, "-tearoff", "0"});
  app.tk.call({m, "add", "command", "-label", "Cut", "-command", cut, "-state", "disabled"});
  app.tk.call({m, "add", "command", "-label", "Copy", "-command", copy, "-state", "disabled"});
  app.tk.call({m, "add", "command", "-label", "Paste", "-command", paste, "-state", "disabled"});
  app.tk.call({m, "add", "separator"});
  app.tk.call({m, "add", "command", "-label", "Clear", "-command", clear, "-state", "disabled"});
  app.tk.call({"bind", m, "<Leave>", out});

  bind_context_menu(app, w::root);
}

void bind_context_menu(app::App& app, const std::string& toplevel) {
  const auto prepare = ensure_command(
      app, "tarvek_prepare_popup",
      [&app](const tk::Args& a) { prepare_popup(app, a[0], std::stoi(a[1]), std::stoi(a[2])); }, 3, 3);
  // Only Tk's own substitutions go into the script: the widget path and the
  // pointer's screen position.
  app.tk.call({"bind", toplevel, "<Button-3>", tk::list({prepare, "%W", "%X", "%Y"})});
}

void prepare_popup(app::App& app, const std::string& widget, int x_root, int y_root) {
  app.clickedWidget = widget;
  const bool selected = selection_text(app).has_value();
  for (const char* label : {"Cut", "Copy", "Clear"}) set_state(app, label, selected);
  set_state(app, "Paste", app.copied && !app.copied->empty());
  do_popup(app, x_root, y_root);
}

void do_popup(app::App& app, int x_root, int y_root) {
  // A failed post must not leave the pointer grabbed.
  app.tk.try_call({"tk_popup", w::right_click_menu, std::to_string(x_root), std::to_string(y_root)});
  app.tk.try_call({"grab", "release", w::right_click_menu});
}

void popupFocusOut(app::App& app) { app.tk.try_call({w::right_click_menu, "unpost"}); }

void cut_text(app::App& app) {
  const auto text = selection_text(app);
  if (!text) return;
  app.copied = *text;
  const std::string& widget = app.clickedWidget;
  if (!holds_editable_text(app, widget) || !delete_selection(app, widget)) return;
  app.tk.call({"clipboard", "append", "--", *app.copied});
}

void copy_text(app::App& app) {
  const auto text = selection_text(app);
  if (!text) return;
  app.copied = *text;
  // Appending without clearing: Tk starts afresh only when another program
  // took the clipboard since our last append.
  app.tk.call({"clipboard", "append", "--", *app.copied});
}

void paste_text(app::App& app) {
  const std::string& widget = app.clickedWidget;
  if (!app.copied || !holds_editable_text(app, widget)) return;
  // The insertion cursor is the noted position: entries and text widgets move
  // it with the deletion, so it still marks the same place in the remaining
  // text and the copied text lands where the selection was.
  delete_selection(app, widget);
  app.tk.call({widget, "insert", "insert", *app.copied});
}

void clear_text(app::App& app) {
  const std::string& widget = app.clickedWidget;
  if (holds_editable_text(app, widget)) delete_selection(app, widget);
}

}  // namespace tarvek::commands
