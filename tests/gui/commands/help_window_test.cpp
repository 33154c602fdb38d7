// The help labels' boxes, the help page and the About window, on the real
// window with the recording dialogs and launcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/doi.h"
#include "app/resources.h"
#include "app/widgets.h"
#include "commands/about_window.h"
#include "commands/context_menu.h"
#include "commands/help.h"
#include "support/gui_fixture.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;
using app::Platform;
using testing::GuiFixture;

// Ties a button's widget path to the label whose text it has to show.
struct LabelRow {
  const char* widget;
  HelpLabel label;
};
// Both label tests below walk this table, so the plain and the kit widgets are checked on the same
// eight buttons. A new help button needs a row here to be covered by both.
const LabelRow help_labels[] = {
    {w::Positives_button, HelpLabel::positives}, {w::Negatives_button, HelpLabel::negatives},
    {w::Resolution_button, HelpLabel::resolution}, {w::AUC_button, HelpLabel::auc},
    {w::F1_button, HelpLabel::f1}, {w::H1_button, HelpLabel::h1},
    {w::Title_button, HelpLabel::title}, {w::Data_button, HelpLabel::data},
};

class HelpLabels : public GuiFixture {};

// The expected message comes from help_text itself, so this test checks the wiring from button to
// label and style. The style is written straight into the state, without the View menu, and must
// be picked up at the time of the click.
TEST_F(HelpLabels, EachButtonShowsItsTextInAHelpBox) {
  for (const char* style : {"earth", "med"}) {
    app().state.act_view_style = style;
    for (const auto& r : help_labels) {
      SCOPED_TRACE(std::string(style) + " " + r.widget);
      // Emptied before each click, so that a size of one means this click opened exactly one box.
      // The ASSERT on the size also guards the index 0 below.
      dialogs.boxes.clear();
      call({r.widget, "invoke"});
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].kind, "info");
      EXPECT_EQ(dialogs.boxes[0].title, "Help");
      EXPECT_EQ(dialogs.boxes[0].message, help_text(r.label, false, style));
    }
  }
}

class KitStyleHelpLabels : public GuiFixture {
 protected:
  bool kit_style() const override { return true; }
};

// Here the widgets get a generated mouse press rather than "invoke", and the expected text is the
// one with the kit flag set, including its leading line break where there is one.
TEST_F(KitStyleHelpLabels, EachLabelShowsTheKitTextOnAPress) {
  app().state.act_view_style = "math";
  for (const auto& r : help_labels) {
    SCOPED_TRACE(r.widget);
    dialogs.boxes.clear();
    call({"event", "generate", r.widget, "<ButtonPress-1>"});
    settle();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Help");
    EXPECT_EQ(dialogs.boxes[0].message, help_text(r.label, true, "math"));
  }
}

class HelpPage : public GuiFixture {};

TEST_F(HelpPage, OpensTheResourceInTheBrowserForEachPlatform) {
  // Made absolute, so the expected address does not depend on the form in which the resource path
  // is given.
  const std::string page = std::filesystem::absolute(app::resource_path("Help.html")).string();
  struct Row {
    Platform os;
    std::string address;
    bool safari;
  };
  const Row rows[] = {
      {Platform::linux_os, page, false},
      {Platform::windows_os, page, false},
      {Platform::macos_os, help_page_address(Platform::macos_os, page), true},
  };
  for (const auto& r : rows) {
    launcher.opened.clear();
    // Overrides the platform in the running app, so the three cases can share one window and one
    // recording launcher.
    app().os = r.os;
    open_help(app());
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0].address, r.address);
    EXPECT_EQ(launcher.opened[0].safari, r.safari);
  }
  // The macOS row takes its expected value from help_page_address, so this checks separately that
  // it is a file URL. rfind with position 0 can match only at the very start and then returns 0.
  EXPECT_EQ(rows[2].address.rfind("file:///", 0), 0u);
}

// The launcher is told to report failure. The attempt must still be recorded once, and no message
// box may follow. Entry 0 of the Help menu is "Help", entry 1 is "About".
TEST_F(HelpPage, TheHelpMenuOpensItAndAFailureStaysSilent) {
  launcher.result = false;
  call({w::helpmenu, "invoke", "0"});
  settle();
  EXPECT_EQ(launcher.opened.size(), 1u);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A std::string rather than a plain literal, so that child paths such as about + ".close" can be
// joined with +.
const std::string about = w::about_window;

// Toplevels titled "About".
int about_windows(tk::Interp& tk) {
  int n = 0;
  // The class is tested first because "wm title" is an error for a widget that is not a toplevel;
  // the && keeps it from being called on the others.
  for (const auto& child : tk::split_list(tk, tk.call({"winfo", "children", "."})))
    if (tk.call({"winfo", "class", child}) == "Toplevel" && tk.call({"wm", "title", child}) == "About") ++n;
  return n;
}

class AboutWindow : public GuiFixture {};

// Opens the window once through the menu and once by a direct call, and expects a single About
// window afterwards.
TEST_F(AboutWindow, ASecondAboutReplacesTheFirst) {
  call({w::helpmenu, "invoke", "1"});
  settle();
  ASSERT_EQ(about_windows(tk()), 1);
  // Both windows have the same path, so only the native window id can tell a new window from the
  // old one left in place.
  const std::string first = call({"winfo", "id", about});
  open_about(app());
  settle();
  EXPECT_EQ(about_windows(tk()), 1);
  EXPECT_NE(call({"winfo", "id", about}), first);
  EXPECT_TRUE(app().about_window_open);
}

TEST_F(AboutWindow, ReturnEscapeAndTheButtonCloseIt) {
  struct Row {
    const char* what;
    tk::Words close;
  };
  // The three ways to close aim at different widgets. Escape is sent to the text inside the
  // contact frame, so it has to work from a nested child too.
  const Row rows[] = {
      {"Return", {"event", "generate", about + ".close", "<Key-Return>"}},
      {"Escape", {"event", "generate", about + ".contact.text", "<Key-Escape>"}},
      {"close window", {about + ".close", "invoke"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    open_about(app());
    settle();
    // Tk delivers key events to the window that has the focus, so without this the Return and
    // Escape rows could miss the About window.
    call({"focus", "-force", about});
    settle();
    tk().call(r.close);
    settle();
    EXPECT_EQ(call({"winfo", "exists", about}), "0");
    close_about_window(app());  // closing a closed window does nothing
  }
  // The flag is still true after the last close, so it tells that About has been opened, not that
  // it is on screen. "winfo exists" answers the latter.
  EXPECT_TRUE(app().about_window_open);
}

TEST_F(AboutWindow, RowsAndContent) {
  open_about(app());
  settle();
  EXPECT_EQ(call({"wm", "title", about}), "About");
  EXPECT_EQ(call({"wm", "resizable", about}), "0 0");
  EXPECT_EQ(call({about + ".title", "cget", "-text"}), "TARVEK 2.0 application");
  EXPECT_EQ(call({about + ".title", "cget", "-font"}), w::myFont_about_title);
  EXPECT_EQ(call({about + ".title", "cget", "-foreground"}), "#053740");
  const std::string paragraph = call({about + ".paragraph", "cget", "-text"});
  EXPECT_EQ(std::count(paragraph.begin(), paragraph.end(), '\n'), 2);  // three lines
  EXPECT_NE(paragraph.find("\"tarvek\""), std::string::npos);
  EXPECT_EQ(call({about + ".logo", "cget", "-image"}), w::myImg);
  EXPECT_EQ(call({about + ".close", "cget", "-text"}), "close window");

  const std::string text = about + ".contact.text";
  // A Tk text widget keeps a newline of its own at the end; "end-1c" leaves it out of the
  // comparison.
  EXPECT_EQ(call({text, "get", "1.0", "end-1c"}),
            "Contact details:\ninfo@example.org,\nsupport@example.org,\ndevelopers@example.org");
  EXPECT_EQ(call({text, "cget", "-state"}), "disabled");
  EXPECT_EQ(call({text, "cget", "-background"}), call({about + ".contact", "cget", "-background"}));
  // Every line centred, the last one included.
  const std::string centred = call({text, "tag", "names", "4.0"});
  EXPECT_EQ(call({text, "tag", "names", "1.0"}), centred);
  EXPECT_EQ(call({text, "tag", "cget", centred, "-justify"}), "center");
  // Read-only: the context menu cannot clear it.
  call({text, "tag", "add", "sel", "1.0", "1.end"});
  // The right click has to record the text as clickedWidget and bring up the context menu before
  // the clearing is tried.
  call({"event", "generate", text, "<Button-3>", "-x", "2", "-y", "2"});
  settle();
  EXPECT_EQ(app().clickedWidget, text);
  EXPECT_EQ(call({"winfo", "ismapped", w::right_click_menu}), "1");
  // Called directly in place of choosing a menu entry. A disabled Tk text ignores deletions even
  // from code, so the first line must survive.
  clear_text(app());
  popupFocusOut(app());
  EXPECT_EQ(call({text, "get", "1.0", "1.end"}), "Contact details:");
}

TEST_F(AboutWindow, TheLogoOpensTheDoiLink) {
  open_about(app());
  call({about + ".logo", "invoke"});
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0].address, "https://doi.org/10.1256/003590002320603584");
  EXPECT_FALSE(launcher.opened[0].safari);
}

// Sizes by platform: window, then the contact frame.
struct SizeRow {
  Platform os;
  const char* geometry;
  const char* frame_width;
  const char* frame_height;
};

// One test instance per SizeRow: platform() hands the row's system to the fixture, so the window
// is built for that platform on whatever host runs the test.
class AboutSizes : public GuiFixture, public ::testing::WithParamInterface<SizeRow> {
 protected:
  Platform platform() const override { return GetParam().os; }
};

TEST_P(AboutSizes, FollowThePlatform) {
  open_about(app());
  settle();
  // "wm geometry" also gives the position, as in 440x300+10+20. The first seven characters are the
  // size, which holds as long as width and height have three digits each.
  EXPECT_EQ(call({"wm", "geometry", about}).substr(0, 7), GetParam().geometry);
  EXPECT_EQ(call({about + ".contact", "cget", "-width"}), GetParam().frame_width);
  EXPECT_EQ(call({about + ".contact", "cget", "-height"}), GetParam().frame_height);
  // With propagation off, the frame keeps its set width and height. Otherwise grid would resize it
  // to fit its children and the two values above would have no effect.
  EXPECT_EQ(call({"grid", "propagate", about + ".contact"}), "0");
}

// Linux and Windows share the window size and differ only in the width of the contact frame, 260
// against 250.
INSTANTIATE_TEST_SUITE_P(Platforms, AboutSizes,
                         ::testing::Values(SizeRow{Platform::linux_os, "440x300", "260", "65"},
                                           SizeRow{Platform::windows_os, "440x300", "250", "65"},
                                           SizeRow{Platform::macos_os, "480x320", "260", "75"}));

}  // namespace
}  // namespace tarvek::commands
