// Folders and files named with letters beyond ASCII, under the UTF-8 locale
// a user's desktop has: start-up from such a resource folder, and a data file
// so named, picked in Tk's own file dialog or typed into the file entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/tk_dialogs.h"
#include "app/widgets.h"
#include "shell/startup.h"
#include "support/fake_dialogs.h"
#include "tk/command.h"

namespace tarvek::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeDialogs;
using testing::FakeLauncher;

// Records the boxes (nothing may block), but opens Tk's real file dialog.
class RealOpenDialog : public FakeDialogs {
 public:
  explicit RealOpenDialog(tk::Interp& interp) : real_(interp) {}
  std::string open_file(const FileDialogRequest& request) override { return real_.open_file(request); }

 private:
  TkDialogs real_;
};

// Plays the user in Tk's file dialog: once it lists its folder, clicks the one
// listed .csv file and presses Open. Message boxes are closed and recorded;
// after about five seconds the dialog is closed, so a fault cannot hang the test.
class DialogUser {
 public:
  explicit DialogUser(tk::Interp& interp)
      : tk_(interp), tick_(interp, "tarvek_test_dialog_user", [this](const tk::Args&) { step(); }) {}
  ~DialogUser() {
    if (!pending_.empty()) tk_.try_call({"after", "cancel", pending_});
  }
  void start() { schedule(); }

  std::vector<std::string> messages;  // texts of the message boxes closed

 private:
  static constexpr const char* dialog = ".__tk_filedialog";

  void schedule() { pending_ = tk_.call({"after", "50", tick_.name()}); }

  void step() {
    pending_.clear();
    for (const std::string& box : {std::string(dialog) + ".__tk__messagebox", std::string(".__tk__messagebox")}) {
      if (tk_.call({"winfo", "exists", box}) != "1") continue;
      messages.push_back(tk_.call({box + ".msg", "cget", "-text"}));
      tk_.call({"destroy", box});
    }
    const bool open = tk_.call({"winfo", "exists", dialog}) == "1";
    if (++rounds_ > 100) {
      if (open) tk_.call({"destroy", dialog});
      return;
    }
    if (open && !clicked_) clicked_ = click_csv();
    if (open || !clicked_) schedule();
  }

  bool click_csv() {
    const std::string icons = std::string(dialog) + ".contents.icons";
    if (tk_.call({"winfo", "exists", icons}) != "1") return false;
    const int count = std::stoi(tk_.call({icons, "index", "end"}));
    for (int i = 0; i < count; ++i) {
      const std::string name = tk_.call({icons, "get", std::to_string(i)});
      if (!name.ends_with(".csv")) continue;
      tk_.call({icons, "selection", "set", std::to_string(i)});
      schedule();  // an error box from Open runs its own event loop
      tk_.call({std::string(dialog) + ".contents.f2.ok", "invoke"});
      return true;
    }
    return false;
  }

  tk::Interp& tk_;
  tk::Command tick_;
  std::string pending_;
  int rounds_ = 0;
  bool clicked_ = false;
};

class NonAsciiPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = fs::temp_directory_path() / ("tarvek_paths_" + std::to_string(::getpid()));
    folder_ = top_ / "données" / "ресурсы";
    fs::create_directories(folder_);
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    app_.reset();
    dialogs_.reset();
    interp_.reset();
    fs::current_path(old_cwd_);
    fs::remove_all(top_);
  }
  void build_window() {
    interp_ = shell::make_interpreter();
    dialogs_ = std::make_unique<RealOpenDialog>(*interp_);
    app_ = shell::build_main_window(*interp_, Platform::linux_os, false, *dialogs_, launcher_);
    interp_->set_var(w::iv_slider, "5");  // small runs
    interp_->process_events();
  }
  void press() {
    interp_->call({"event", "generate", w::Plot_button, "<ButtonPress-1>"});
    interp_->process_events();
  }
  // Checks that the last press read the points of the file named `name`.
  void expect_points_read(const std::string& name) {
    EXPECT_EQ(*app_->state.raw_data, engine::UserRocData::points({0.1, 0.3}, {0.4, 0.8}));
    EXPECT_TRUE(app_->state.input_error_message.non_critical.empty());
    EXPECT_EQ(interp_->call({w::entered_file, "cget", "-text"}), name);
  }

  fs::path top_, folder_, old_cwd_;
  FakeLauncher launcher_;
  std::unique_ptr<tk::Interp> interp_;
  std::unique_ptr<RealOpenDialog> dialogs_;
  std::unique_ptr<App> app_;
};

TEST_F(NonAsciiPaths, StartsFromAResourceFolderSoNamed) {
  for (const auto& file : fs::directory_iterator(TARVEK_BUILD_RESOURCE_DIR))
    fs::copy_file(file.path(), folder_ / file.path().filename());
  fs::current_path(folder_);
  ASSERT_NO_THROW(build_window());
  EXPECT_EQ(interp_->call({"image", "width", w::myImg}), "75");
}

const char* const data_name = "точки ROC é.csv";
const char* const data_text = "0.1,0.4\n0.3,0.8\n";

TEST_F(NonAsciiPaths, DataFileTypedIntoTheEntry) {
  const fs::path data = folder_ / data_name;
  std::ofstream(data) << data_text;
  build_window();
  interp_->call({w::file_entry, "insert", "0", data.string()});
  press();
  expect_points_read(data_name);
}

TEST_F(NonAsciiPaths, DataFilePickedInTheFileDialog) {
  const fs::path data = folder_ / data_name;
  std::ofstream(data) << data_text;
  build_window();
  fs::current_path(folder_);  // where the dialog opens
  DialogUser user(*interp_);
  user.start();
  interp_->call({w::Browse_button, "invoke"});
  EXPECT_EQ(user.messages, std::vector<std::string>{});
  EXPECT_EQ(interp_->call({w::file_entry, "get"}), data.string());
  press();
  expect_points_read(data_name);
}

}  // namespace
}  // namespace tarvek::app
