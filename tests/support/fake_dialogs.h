// FakeDialogs and FakeLauncher: recorders injected in GUI tests so that whole
// presses run without blocking. File dialogs answer from a queue (empty text,
// like a cancel, when the queue is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/launcher.h"

namespace tarvek::testing {

struct ShownBox {
  std::string kind;  // "error" or "info"
  std::string title;
  std::string message;
};

class FakeDialogs : public app::Dialogs {
 public:
  std::vector<ShownBox> boxes;
  std::vector<app::FileDialogRequest> open_requests;
  std::vector<app::FileDialogRequest> save_requests;
  std::deque<std::string> open_answers;
  std::deque<std::string> save_answers;

  void error_box(const std::string& title, const std::string& message) override {
    boxes.push_back({"error", title, message});
  }
  void info_box(const std::string& title, const std::string& message) override {
    boxes.push_back({"info", title, message});
  }
  std::string open_file(const app::FileDialogRequest& request) override {
    open_requests.push_back(request);
    return next(open_answers);
  }
  std::string save_file(const app::FileDialogRequest& request) override {
    save_requests.push_back(request);
    return next(save_answers);
  }

 private:
  static std::string next(std::deque<std::string>& q) {
    if (q.empty()) return {};
    std::string s = q.front();
    q.pop_front();
    return s;
  }
};

class FakeLauncher : public app::Launcher {
 public:
  struct Opened {
    std::string address;
    bool safari;
  };
  std::vector<Opened> opened;
  bool result = true;
  bool open(const std::string& address, bool safari) override {
    opened.push_back({address, safari});
    return result;
  }
};

}  // namespace tarvek::testing
