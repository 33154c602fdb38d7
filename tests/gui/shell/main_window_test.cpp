/*
 * Drives the Tk main window through Tcl commands and compares what the widgets, the application
 * state and the fake launcher then hold. The fixture classes supply a running window, and two of
 * them override a virtual function to choose the button style or the platform. A plot press
 * carries the entries and the scale into the state and results, and from there to the results pad
 * and the button caption, so tests often press first and read afterwards. The start-up test
 * instead builds its own interpreter, because it needs the window construction to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/doi.h"
#include "app/widgets.h"
#include "shell/startup.h"
#include "support/gui_fixture.h"

namespace app = tarvek::app;
namespace shell = tarvek::shell;
namespace w = tarvek::app::w;
using tarvek::testing::GuiFixture;

namespace {

class MainWindow : public GuiFixture {};

TEST_F(MainWindow, StartsWithTheDefaultsAndNoWatcherRun) {
  EXPECT_EQ(call({"wm", "title", "."}), "TARVEK 2.0 application");
  EXPECT_EQ(call({"wm", "resizable", "."}), "0 0");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
  // The title entry starts with one space while the file entry is truly empty, so the two defaults
  // are not interchangeable.
  const std::pair<const char*, const char*> entries[] = {
      {w::Positives_entry, "15"}, {w::Negatives_entry, "35"}, {w::AUC_entry, "0.51"},
      {w::F1_entry, "0.65"},      {w::H1_entry, "0.75"},      {w::Title_entry, " "},
      {w::file_entry, ""}};
  for (auto [entry, text] : entries) EXPECT_EQ(entry_text(entry), text) << entry;
  EXPECT_EQ(call({w::Resolution_Slider, "get"}), "100");
  EXPECT_EQ(app().state.situation, 0);
  EXPECT_EQ(app().state.act_view_style, "earth");
  EXPECT_FALSE(app().results.tables != nullptr);
  EXPECT_EQ(call({w::progress_bar, "cget", "-value"}), "0");
  EXPECT_EQ(call({w::progress_bar, "cget", "-maximum"}), "100");
  // Tk returns an empty manager name for a widget that exists but that no geometry manager has
  // placed. The widget must therefore be created at start-up and left unplaced, since asking about
  // a missing one is a Tcl error.
  EXPECT_EQ(call({"winfo", "manager", w::delete_entered_file}), "");  // not shown
  EXPECT_EQ(call({"winfo", "manager", w::Error_Info_Button_border}), "");
}

TEST_F(MainWindow, CaptionsTabsAndDoi) {
  const std::pair<const char*, const char*> captions[] = {
      {w::Positives_button, "P (Positives)"}, {w::Negatives_button, "Q (Negatives)"},
      {w::Resolution_button, "Resolution"},   {w::AUC_button, "User defined AUC"},
      {w::F1_button, "F₁"},                   {w::H1_button, "H₁"},
      {w::Title_button, "Set title:"},        {w::Data_button, "Load user's ROC data"},
      {w::Browse_button, "Browse..."},        {w::Save_button, "Save"}};
  for (auto [widget, text] : captions) EXPECT_EQ(option(widget, "-text"), text) << widget;
  EXPECT_EQ(call({w::graph_screen, "tab", "0", "-text"}), "ROC curve");
  EXPECT_EQ(call({w::graph_screen, "tab", "1", "-text"}), "Plot (F₁, H₁)");
  EXPECT_EQ(option(w::doi_label, "-text"), std::string("DOI: ") + app::doi);
  EXPECT_EQ(option(w::Results_pad, "-state"), "disabled");
}

TEST_F(MainWindow, DoiLabelOpensTheResolverPage) {
  call({"event", "generate", w::doi_label, "<ButtonPress-1>"});
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0].address, "https://doi.org/10.1256/003590002320603584");
}

TEST_F(MainWindow, GraphInterpretationPressedTwiceLeavesOneWindow) {
  // Counts the children of the root by path name, so the result is 1 while the window is open and
  // 0 once it is destroyed.
  auto count_windows = [&] {
    int n = 0;
    for (const auto& child : tarvek::tk::split_list(tk(), call({"winfo", "children", "."})))
      if (child == w::graph_interpr_window) ++n;
    return n;
  };
  call({w::graph_interpretation_button, "invoke"});
  call({w::graph_interpretation_button, "invoke"});
  settle();
  EXPECT_EQ(count_windows(), 1);
  EXPECT_EQ(call({"wm", "title", w::graph_interpr_window}), "Graph Interpretation");
  EXPECT_EQ(call({"wm", "resizable", w::graph_interpr_window}), "0 0");
  call({std::string(w::graph_interpr_window) + ".close", "invoke"});
  settle();
  EXPECT_EQ(count_windows(), 0);
  // Opening again after a close shows that the one-window rule depends on the window being there
  // now, not on it having been opened before.
  call({w::graph_interpretation_button, "invoke"});
  EXPECT_EQ(count_windows(), 1);
}

// Desktops group and label windows by class and name (a .desktop entry's
// StartupWMClass); `send` and `winfo interps` know the application by name.
TEST_F(MainWindow, IsNamedTarvekWithTheClassTarvek) {
  EXPECT_EQ(call({"winfo", "class", "."}), "Tarvek");
  const std::string name = call({"tk", "appname"});
  EXPECT_THAT(name, ::testing::MatchesRegex("tarvek( #[0-9]+)?"));  // numbered when taken
  EXPECT_THAT(tarvek::tk::split_list(tk(), call({"winfo", "interps"})), ::testing::Contains(name));
}

// The keys move the scale through Tk's own scale bindings, and its variable
// runs the watcher as a drag would.
TEST_F(MainWindow, ResolutionScaleIsReachedWithTabAndMovedWithKeys) {
  tk().set_var(w::iv_slider, "10");
  press_plot();  // N = 10 accepted: a moved scale is a change
  ASSERT_EQ(option(w::Plot_button, "-text"), "Plot");
  call({"focus", "-force", w::F1_entry});
  for (const char* expected : {w::H1_entry, w::Resolution_Slider}) {
    // The key goes to whichever widget has the focus at that moment, so two rounds walk from the
    // F1 entry to the H1 entry and on to the scale.
    call({"event", "generate", call({"focus"}), "<KeyPress>", "-keysym", "Tab"});
    settle();
    EXPECT_EQ(call({"focus"}), expected);
  }
  EXPECT_EQ(call({"tk_focusPrev", w::Resolution_Slider}), w::H1_entry);
  // The steps are cumulative: each starts from the value the one before left. Arrow keys move by 1
  // and Next and Prior by 100, so 10 goes to 110 and back. The second Prior stops at 0 rather than
  // -90, and Left then stays at 0. The caption is "Plot" just when the value is again the accepted
  // 10, so returning to it withdraws the pending update.
  const struct {
    const char* key;
    const char* value;
    const char* plot;
  } steps[] = {
      {"Right", "11", "Update Plot"}, {"Left", "10", "Plot"},  {"Down", "11", "Update Plot"},
      {"Up", "10", "Plot"},           {"Next", "110", "Update Plot"}, {"Prior", "10", "Plot"},
      {"Prior", "0", "Update Plot"},  {"Left", "0", "Update Plot"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    call({"event", "generate", w::Resolution_Slider, "<KeyPress>", "-keysym", s.key});
    settle();
    EXPECT_EQ(call({w::Resolution_Slider, "get"}), s.value);
    // The widget and its linked variable are checked separately, because the caption follows the
    // variable while the user sees the widget.
    EXPECT_EQ(tk().get_var(w::iv_slider), s.value);
    EXPECT_EQ(option(w::Plot_button, "-text"), s.plot);
  }
}

class KitStyleWindow : public GuiFixture {
 protected:
  bool kit_style() const override { return true; }
};

TEST_F(KitStyleWindow, UsesKitButtonsAndPlainHelpLabels) {
  EXPECT_EQ(call({"winfo", "class", w::Plot_button}), "Button");
  EXPECT_EQ(option(w::Plot_button, "-background"), "#007AFF");
  EXPECT_EQ(option(w::Plot_button, "-width"), "150");  // pixels: the button shows an image
  EXPECT_EQ(call({"winfo", "class", w::Positives_button}), "Label");
  EXPECT_EQ(call({"winfo", "class", w::Browse_button}), "Button");
  EXPECT_EQ(option(w::Save_button, "-text"), "Save");
}

class MacWindow : public GuiFixture {
 protected:
  app::Platform platform() const override { return app::Platform::macos_os; }
};

// The standard style builds the plot button as a Menubutton where the kit style uses a Button. The
// six leading spaces belong to the Save caption on this platform; the other fixtures expect it
// without them.
TEST_F(MacWindow, StandardStyleWithTheMacValues) {
  EXPECT_EQ(call({"winfo", "class", w::Plot_button}), "Menubutton");
  EXPECT_EQ(option(w::Save_button, "-text"), "      Save");
  EXPECT_EQ(option(w::Positives_entry, "-width"), "11");
  EXPECT_EQ(option(w::central_buttons_screen, "-background"), "#d7dde4");
}

TEST(Startup, AMissingPictureIsReportedWithItsPath) {
  namespace fs = std::filesystem;
  const fs::path empty = fs::temp_directory_path() / "tarvek_no_resources";
  fs::create_directories(empty);
  const fs::path old = fs::current_path();
  // The working directory has to change before the window is built, because the error message is
  // expected to name this folder as the place searched.
  fs::current_path(empty);
  tarvek::tk::Interp interp(true);
  tarvek::testing::FakeDialogs dialogs;
  tarvek::testing::FakeLauncher launcher;
  try {
    shell::build_main_window(interp, app::Platform::linux_os, false, dialogs, launcher);
    // Reached when construction succeeds, so a missing exception fails the test instead of passing
    // silently.
    ADD_FAILURE() << "expected a StartupError";
  } catch (const shell::StartupError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("LOGO_TARVEK_75x75.png"), std::string::npos) << message;
    EXPECT_NE(message.find(empty.string()), std::string::npos) << message;
  }
  // The working directory belongs to the whole process, so later tests would look for their
  // pictures in the empty folder if it stayed changed.
  fs::current_path(old);
}

}  // namespace

namespace {

TEST_F(MainWindow, HostileTitlesAreTakenAsTypedAndRunNothing) {
  namespace fs = std::filesystem;
  const fs::path marker = fs::temp_directory_path() / "tarvek_title_pwned";
  // A marker left by an earlier run would make the final check fail for the wrong reason.
  fs::remove(marker);
  // These titles are special to Tcl: a command substitution, an unbalanced brace, and a variable
  // with a backslash and a quote. If a title were evaluated as script, the first would create the
  // marker file and the others would raise errors or change the text.
  for (const std::string& title : {"[exec touch " + marker.string() + "]", std::string("{"), std::string("$x \\ \"")}) {
    SCOPED_TRACE(title);
    set_entry(w::Title_entry, title);
    press_plot();
    EXPECT_EQ(app().state.ROCti, title);
    EXPECT_EQ(entry_text(w::Title_entry), title);
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(app().state.situation, 1);
}

TEST_F(MainWindow, FirstPressWithTheDefaultsRunsAndASecondDoesNot) {
  press_plot();
  ASSERT_TRUE(app().results.tables != nullptr);
  EXPECT_EQ(call({w::Results_pad, "get", "4.0", "4.end"}), "P = 15, Q = 35");
  EXPECT_EQ(call({w::Results_pad, "get", "13.0", "13.end"}), "No input file");
  // The impossible value acts as a sentinel: it survives the second press because unchanged inputs
  // start no new calculation.
  app().results.tables->valys = -1;  // a run would replace it
  press_plot();
  EXPECT_EQ(app().results.tables->valys, -1);
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
}

TEST_F(MainWindow, ReturnInAnEntryIsAPlotPress) {
  // Key events are delivered to the focus window, so the entry must hold the focus before Return
  // is generated.
  call({"focus", "-force", w::AUC_entry});
  call({"event", "generate", w::AUC_entry, "<Return>"});
  settle();
  EXPECT_TRUE(app().results.tables != nullptr);
}

}  // namespace
