// Whole Plot presses through the real window: entry colours, write-backs,
// the "Input Error" dialog, the fault indicator, the run decision and the
// save entries.
#include <gtest/gtest.h>

#include <string>

#include "app/widgets.h"
#include "commands/menus.h"
#include "support/gui_fixture.h"

namespace tarvek::inputs {
namespace {

namespace w = app::w;
using testing::GuiFixture;

// Adds helpers that set inputs, press Plot and read back the fault indicator. The tests tell three
// outcomes apart by ifault: 0 without fault, 1 with replaced or swapped values, 2 with a refused
// press.
class Press : public GuiFixture {
 protected:
  // Presses Plot; true when the press ran the analysis.
  bool press() {
    // Set before the press, because only a run overwrites it; a value left by an earlier run would
    // otherwise look like a new one.
    app().last_run_progress = -1;
    press_plot();
    return app().last_run_progress != -1;
  }
  // The parameter hides the fixture's method of the same name, hence this->.
  std::string indicator(const char* option) { return this->option(w::Error_Info_Button, option); }
  // Looks up one placement option in the flat list of names and values that "place info" returns.
  // Gives an empty string when the widget is not placed or lacks the option.
  std::string place_of(const char* widget, const char* option) {
    const auto info = tk::split_list(tk(), call({"place", "info", widget}));
    for (std::size_t i = 0; i + 1 < info.size(); i += 2)
      if (info[i] == option) return info[i + 1];
    return {};
  }
  // Counts the "Input Error" boxes since the test began, as the recorded boxes pile up; a second
  // showing therefore raises the count from 1 to 2.
  int error_boxes() {
    int n = 0;
    for (const auto& b : dialogs.boxes) n += b.kind == "error" && b.title == "Input Error";
    return n;
  }
  void set_slider(int value) { tk().set_var(w::iv_slider, std::to_string(value)); }
};

TEST_F(Press, StartupValuesRunWithoutFault) {
  set_slider(10);
  EXPECT_TRUE(press());
  EXPECT_EQ(app().state.ifault, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(indicator("-text"), "No fault");
  EXPECT_EQ(indicator("-state"), "disabled");
  EXPECT_EQ(indicator("-disabledforeground"), "#053740");
  EXPECT_EQ(indicator("-anchor"), "nw");
  EXPECT_EQ(call({"winfo", "manager", w::Error_Info_Button}), "pack");
  EXPECT_EQ(place_of(w::Error_Info_Button_border, "-rely"), "0.883");
  EXPECT_EQ(place_of(w::Error_Info_Button_border, "-x"), "-2");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
  EXPECT_EQ(app().state.ROCti_print, " ");
  for (const char* menu : {w::filemenu, w::Save_menu}) {
    // Finds the entry by its label, so the check does not depend on its position in the menu.
    const auto index = commands::menu_entry(app(), menu, "Save all (.zip)");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(call({menu, "entrycget", std::to_string(*index), "-state"}), "normal");
  }
  // Nothing changed: the second press does not run, the indicator is new.
  EXPECT_FALSE(press());
  EXPECT_EQ(indicator("-text"), "No fault");
}

// Both bad entries are reported in one dialog, in the order P, Q. The rejected text stays in the
// entry on a pink background, and the Plot button does not announce a pending change.
TEST_F(Press, CriticalPressShowsTheDialogAndDoesNotRun) {
  set_slider(10);
  ASSERT_TRUE(press());
  set_entry(w::Positives_entry, "2.5");
  set_entry(w::Negatives_entry, "abc");
  EXPECT_FALSE(press());
  ASSERT_EQ(error_boxes(), 1);
  EXPECT_EQ(dialogs.boxes[0].message,
            "Critical Errors (2x):\n - P must be positive integer\n - Q must be positive integer");
  EXPECT_EQ(option(w::Positives_entry, "-background"), "pink");
  EXPECT_EQ(entry_text(w::Positives_entry), "2.5");
  EXPECT_EQ(indicator("-text"),
            " fault 2:       Illegal input values. Calculations \n"
            "                         and plotting are not possible ");
  EXPECT_EQ(indicator("-foreground"), "crimson");
  EXPECT_EQ(option(w::Error_Info_Button_border, "-highlightbackground"), "crimson");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
  EXPECT_EQ(option(w::Plot_button, "-foreground"), "white");
  // The indicator repeats the dialog when clicked.
  call({w::Error_Info_Button, "invoke"});
  EXPECT_EQ(error_boxes(), 2);
  EXPECT_EQ(dialogs.boxes[1].message, dialogs.boxes[0].message);
}

// The run decision compares the values after correction, not the typed text. 0.3 lies outside
// [0.5, 1] and becomes 0.51, and the pair 0.8, 0.6 becomes 0.6, 0.8; both equal the last run, so
// neither press runs, yet both are marked in the entries.
TEST_F(Press, SubstitutesAndSwapsThatRestoreTheSnapshotDoNotRun) {
  set_slider(10);
  set_entry(w::F1_entry, "0.6");
  set_entry(w::H1_entry, "0.8");
  ASSERT_TRUE(press());

  set_entry(w::AUC_entry, "0.3");  // replaced by 0.51, the value of the last run
  EXPECT_FALSE(press());
  EXPECT_EQ(app().state.ifault, 1);
  // A non-critical fault opens no dialog by itself; its text appears only when the indicator is
  // clicked.
  EXPECT_EQ(error_boxes(), 0);
  EXPECT_EQ(option(w::AUC_entry, "-foreground"), "crimson");
  EXPECT_EQ(option(w::AUC_entry, "-background"), "white");
  EXPECT_EQ(indicator("-cursor"), "hand2");
  EXPECT_EQ(place_of(w::Error_Info_Button_border, "-rely"), "0.88");
  call({w::Error_Info_Button, "invoke"});
  ASSERT_EQ(error_boxes(), 1);
  EXPECT_EQ(dialogs.boxes[0].message,
            "Non Critical Errors (1x):\n - User-defined AUC must have a numerical value in the "
            "closed interval [0.5, 1] (else: use of default value)");

  set_entry(w::AUC_entry, "0.51");
  set_entry(w::F1_entry, "0.8");
  set_entry(w::H1_entry, "0.6");  // swapped back to the last run's pair
  EXPECT_FALSE(press());
  EXPECT_EQ(option(w::F1_entry, "-foreground"), "crimson");
  EXPECT_EQ(option(w::H1_entry, "-foreground"), "crimson");

  // A changed title alone is enough for a run, which also shows that the presses before were held
  // back by equal values and not by their faults.
  set_entry(w::Title_entry, "new title");
  EXPECT_TRUE(press());
}

// A press at the fault level of the one before keeps its indicator (a new
// window costs the window system round trips), which still tells this
// press's faults when clicked; another level builds the indicator anew.
TEST_F(Press, AnIndicatorKeptAtTheSameLevelTellsTheNewFaults) {
  set_slider(10);
  set_entry(w::AUC_entry, "0.3");
  ASSERT_TRUE(press());
  ASSERT_EQ(app().state.ifault, 1);
  // The window id tells a kept widget from one rebuilt under the same path name, since a new
  // window gets its own id.
  const std::string window = call({"winfo", "id", w::Error_Info_Button});
  set_entry(w::AUC_entry, "0.51");
  set_entry(w::F1_entry, "0.8");
  set_entry(w::H1_entry, "0.6");  // swapped
  press();
  ASSERT_EQ(app().state.ifault, 1);
  EXPECT_EQ(call({"winfo", "id", w::Error_Info_Button}), window);
  call({w::Error_Info_Button, "invoke"});
  ASSERT_EQ(error_boxes(), 1);
  EXPECT_EQ(dialogs.boxes[0].message, app().state.text_error_message);
  // The AUC is valid again in this press, so a message still naming it would be left over from the
  // press before.
  EXPECT_EQ(dialogs.boxes[0].message.find("AUC"), std::string::npos) << dialogs.boxes[0].message;

  // Now in the right order, so the level falls from 1 to 0 and the indicator changes.
  set_entry(w::F1_entry, "0.6");
  set_entry(w::H1_entry, "0.8");
  press();
  EXPECT_EQ(app().state.ifault, 0);
  EXPECT_EQ(indicator("-text"), "No fault");
  EXPECT_EQ(indicator("-state"), "disabled");
}

TEST_F(Press, RoundedValuesAreWrittenBackAtOnce) {
  // 0.49996 rounds to 0.5, the lower end of the allowed interval, and the entry shows the rounded
  // value. "inf" is accepted and rewritten as "Inf", while "nan" is refused and stays as typed on
  // pink.
  set_entry(w::AUC_entry, "0.49996");
  set_entry(w::F1_entry, "inf");
  set_entry(w::H1_entry, "nan");
  press();
  EXPECT_EQ(entry_text(w::AUC_entry), "0.5");
  EXPECT_EQ(entry_text(w::F1_entry), "Inf");
  EXPECT_EQ(entry_text(w::H1_entry), "nan");
  EXPECT_EQ(option(w::H1_entry, "-background"), "pink");
}

// A resolution of 0 is refused and leaves N at 10. Moving the slider back sets the button to
// "Update Plot" although the value equals the last run's; the press itself compares the values,
// does not run and clears the crimson border.
TEST_F(Press, ResolutionZeroMarksTheSliderAndBackCountsAsAChange) {
  set_slider(10);
  ASSERT_TRUE(press());
  set_slider(0);
  EXPECT_FALSE(press());
  EXPECT_EQ(option(w::Resolution_Slider, "-highlightbackground"), "crimson");
  EXPECT_EQ(app().state.N, 10);
  set_slider(10);
  EXPECT_EQ(option(w::Plot_button, "-text"), "Update Plot");
  EXPECT_FALSE(press());  // same values as the last run
  EXPECT_EQ(option(w::Resolution_Slider, "-highlightbackground"),
            option(w::output_screen, "-background"));
}

// No press follows the first one: each write to an input re-evaluates the button against the last
// run's values.
TEST_F(Press, WatcherFollowsEveryWrite) {
  set_slider(10);
  press();
  set_entry(w::Positives_entry, "16");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Update Plot");
  EXPECT_EQ(option(w::Plot_button, "-foreground"), "red");
  // Compared as a number, 15.0 equals the 15 of the last run, so the button goes back.
  set_entry(w::Positives_entry, "15.0");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
  EXPECT_EQ(option(w::Plot_button, "-foreground"), "white");
  // An unreadable entry reached by the tests leaves the button as it is;
  // one behind the first changed input is never read.
  set_entry(w::F1_entry, "abc");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
  set_entry(w::Positives_entry, "16");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Update Plot");
  // P matches again, so the comparison goes on to F1 and meets "abc". The button keeps its last
  // text, here "Update Plot", just as it kept "Plot" above.
  set_entry(w::Positives_entry, "15");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Update Plot");
  set_entry(w::F1_entry, "0.65");
  set_entry(w::Title_entry, "t");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Update Plot");
  // A single space is the title of the last run, so with F1 readable again nothing differs.
  set_entry(w::Title_entry, " ");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
}

// Reports macOS to the application, so the tests below check the choices for that platform
// wherever they run.
class MacPress : public Press {
 protected:
  app::Platform platform() const override { return app::Platform::macos_os; }
};

// The swap-free pair 0.9, 0.95 leaves F1 in its normal colour, gray20. The indicator sits at -5
// instead of -2, and a pending change turns the button's text pink instead of red.
TEST_F(MacPress, PlatformColoursAndPlaces) {
  set_slider(10);
  set_entry(w::F1_entry, "0.9");
  set_entry(w::H1_entry, "0.95");
  press();
  EXPECT_EQ(option(w::F1_entry, "-foreground"), "gray20");
  EXPECT_EQ(place_of(w::Error_Info_Button_border, "-x"), "-5");
  set_entry(w::Positives_entry, "1");
  EXPECT_EQ(option(w::Plot_button, "-foreground"), "pink");
}

}  // namespace
}  // namespace tarvek::inputs
