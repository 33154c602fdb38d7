// GuiFixture: a Tk interpreter with the real main window built into it, with
// recording dialogs and launcher. Each test gets a fresh window.
// Needs a display (scripts/test provides Xvfb).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/platform.h"
#include "support/fake_dialogs.h"
#include "tk/interp.h"

namespace tarvek::testing {

class GuiFixture : public ::testing::Test {
 protected:
  // Override to build the window for another platform or widget style.
  virtual app::Platform platform() const { return app::Platform::linux_os; }
  virtual bool kit_style() const { return false; }

  void SetUp() override;
  void TearDown() override;

  app::App& app() { return *app_; }
  tk::Interp& tk() { return *interp_; }

  // Conveniences over the real widgets.
  std::string call(std::initializer_list<std::string_view> words) { return interp_->call(words); }
  void set_entry(const char* entry, const std::string& text);
  std::string entry_text(const char* entry);
  std::string option(const char* widget, const char* name);
  // A Plot press through the same binding a mouse press runs.
  void press_plot();
  void settle() { interp_->process_events(); }
  // The pixels figure `index` shows on its canvas, as straight RGBA bytes.
  std::string shown_rgba(int index);

  FakeDialogs dialogs;
  FakeLauncher launcher;

 private:
  std::unique_ptr<tk::Interp> interp_;
  std::unique_ptr<app::App> app_;
};

}  // namespace tarvek::testing
