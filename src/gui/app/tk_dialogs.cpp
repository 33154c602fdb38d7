/*
 * Turns each request into one Tk command, built as a list of words, and hands back Tk's answer for
 * the file dialogs; both of those share one builder, which leaves out the options a request keeps
 * empty.
 */
#include "app/tk_dialogs.h"

namespace tarvek::app {

void TkDialogs::error_box(const std::string& title, const std::string& message) {
  tk_.call({"tk_messageBox", "-icon", "error", "-type", "ok", "-title", title, "-message", message,
            "-parent", "."});
}

void TkDialogs::info_box(const std::string& title, const std::string& message) {
  tk_.call({"tk_messageBox", "-icon", "info", "-type", "ok", "-title", title, "-message", message,
            "-parent", "."});
}

tk::Words file_dialog_words(const char* command, const FileDialogRequest& r) {
  tk::Words words{command, "-parent", ".", "-title", r.title};
  if (!r.initial_dir.empty()) words.insert(words.end(), {"-initialdir", r.initial_dir});
  if (!r.initial_file.empty()) words.insert(words.end(), {"-initialfile", r.initial_file});
  if (!r.types.empty()) {
    tk::Words types;
    // Each pair becomes one list element, so a label with spaces stays whole: "All files" and
    // "*.*" give the element {All files} *.*.
    for (const auto& t : r.types) types.push_back(tk::list({t.label, t.pattern}));
    words.insert(words.end(), {"-filetypes", tk::list(types)});
  }
  if (!r.default_extension.empty()) words.insert(words.end(), {"-defaultextension", r.default_extension});
  return words;
}

std::string TkDialogs::open_file(const FileDialogRequest& request) {
  return tk_.call(file_dialog_words("tk_getOpenFile", request));
}

// Tk returns an empty string on cancel, and the save operations stop on it.
std::string TkDialogs::save_file(const FileDialogRequest& request) {
  tk::Words words = file_dialog_words("tk_getSaveFile", request);
  // Added here and not in the shared builder because tk_getOpenFile rejects this option.
  words.insert(words.end(), {"-confirmoverwrite", "1"});
  return tk_.call(words);
}

}  // namespace tarvek::app
