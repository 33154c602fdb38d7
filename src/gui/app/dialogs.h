// Dialogs: the modal boxes and file dialogs a handler may open.
// The real form uses Tk's standard dialogs; tests inject a recorder so whole
// presses run without blocking. Every call returns only once it is closed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarvek::app {

struct FileType {
  std::string label;    // "CSV (Comma delimited) files (.csv)"
  std::string pattern;  // "*.csv"
};

struct FileDialogRequest {
  std::string title;
  std::string initial_dir;       // empty: the toolkit's choice
  std::string initial_file;      // empty: none
  std::vector<FileType> types;
  std::string default_extension;  // empty: none
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // An error box with an OK button ("Input Error", "Calculation Error").
  virtual void error_box(const std::string& title, const std::string& message) = 0;
  // An information box with an OK button (the "Help" boxes).
  virtual void info_box(const std::string& title, const std::string& message) = 0;
  // Empty text when cancelled.
  virtual std::string open_file(const FileDialogRequest& request) = 0;
  virtual std::string save_file(const FileDialogRequest& request) = 0;
};

}  // namespace tarvek::app
