// TkDialogs: the real dialogs, Tk's standard message boxes and file dialogs.
// Used by the application; tests inject a recorder instead.
// Guarantees: every text is passed as one argument word, never as script.
#pragma once

#include "app/dialogs.h"
#include "app/platform.h"
#include "tk/interp.h"

namespace tarvek::app {

class TkDialogs : public Dialogs {
 public:
  explicit TkDialogs(tk::Interp& interp) : tk_(interp) {}
  void error_box(const std::string& title, const std::string& message) override;
  void info_box(const std::string& title, const std::string& message) override;
  std::string open_file(const FileDialogRequest& request) override;
  std::string save_file(const FileDialogRequest& request) override;

 private:
  tk::Interp& tk_;
};

// The words of a tk_getOpenFile / tk_getSaveFile call for `request`.
tk::Words file_dialog_words(const char* command, const FileDialogRequest& request);

}  // namespace tarvek::app
