// The context menu on the real window: entry states at a right click and the
// four commands on entries, labels and the read-only Results panel, with
// another process holding the clipboard where the start matters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/widgets.h"
#include "commands/context_menu.h"
#include "commands/menus.h"
#include "other_application.h"
#include "support/gui_fixture.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;
using testing::GuiFixture;
using testing::OtherApplication;

// Runs the real window beside a second process that owns the clipboard. A test prepares a
// selection or app().copied, then calls right_click(), which goes through the binding to record
// the clicked widget and set the entry states. The commands are called directly, not through the
// menu, and act on that recorded state.
class ContextMenu : public GuiFixture {
 protected:
  // What another program holds on the clipboard when the window starts.
  virtual std::string clipboard_at_start() const { return ""; }

  void SetUp() override {
    // The other process must own the clipboard before the window is built, because app().copied is
    // filled from it at the start. Calling the virtual here and not in a constructor lets a
    // derived fixture's override take effect.
    other_ = std::make_unique<OtherApplication>(clipboard_at_start());
    GuiFixture::SetUp();
    // The selection decides three of the four entry states, so each test starts without one.
    call({"selection", "clear"});
  }
  void TearDown() override {
    // The window is closed first, while the other process is still running, in the reverse order
    // of SetUp().
    GuiFixture::TearDown();
    other_.reset();
  }

  std::string state(const char* label) {
    return call({w::right_click_menu, "entrycget",
                 std::to_string(*menu_entry(app(), w::right_click_menu, label)), "-state"});
  }
  // Cut, Copy, Paste, Clear.
  std::string states() { return state("Cut") + " " + state("Copy") + " " + state("Paste") + " " + state("Clear"); }

  // A mouse button 3 press on `widget`, through the window's own binding.
  void right_click(const char* widget) {
    call({"event", "generate", widget, "<Button-3>", "-x", "2", "-y", "2"});
    settle();
  }

  // Selects [from, to) of an entry's text; Tk makes it the primary selection.
  void select(const char* entry, int from, int to) {
    call({entry, "selection", "range", std::to_string(from), std::to_string(to)});
  }

  std::string clipboard() {
    std::string text;
    // Reading fails when the clipboard holds no text; the marker keeps that case apart from an
    // empty string.
    return tk().try_call({"clipboard", "get"}, &text) ? text : "<none>";
  }

 private:
  std::unique_ptr<OtherApplication> other_;
};

TEST_F(ContextMenu, BuiltWithFourDisabledEntries) {
  EXPECT_EQ(option(w::right_click_menu, "-tearoff"), "0");
  // Indexes start at 0, so 4 is the last of five items: the four commands and the separator at 3.
  // A tear-off entry would shift them by one.
  EXPECT_EQ(call({w::right_click_menu, "index", "end"}), "4");
  EXPECT_EQ(call({w::right_click_menu, "type", "3"}), "separator");
  EXPECT_EQ(states(), "disabled disabled disabled disabled");
  EXPECT_FALSE(app().copied.has_value());  // the clipboard held no text
}

TEST_F(ContextMenu, RightClickPostsTheMenuAtThePointerWithoutKeepingAGrab) {
  right_click(w::Title_entry);
  EXPECT_EQ(app().clickedWidget, w::Title_entry);
  EXPECT_EQ(call({"winfo", "ismapped", w::right_click_menu}), "1");
  // A grab still held would keep the application's pointer events from reaching the widgets
  // outside the menu.
  EXPECT_EQ(call({"grab", "current"}), "");
  EXPECT_EQ(states(), "disabled disabled disabled disabled");

  call({"event", "generate", w::right_click_menu, "<Leave>"});
  settle();
  EXPECT_EQ(call({"winfo", "ismapped", w::right_click_menu}), "0");
}

TEST_F(ContextMenu, EntryStatesFollowTheSelectionAnywhereAndTheCopiedText) {
  struct Row {
    const char* what;
    bool select_in_p;
    std::optional<std::string> copied;
    const char* clicked;
    const char* expected;  // Cut Copy Paste Clear
  };
  // A selection in any widget enables Cut, Copy and Clear, while Paste needs copied text that is
  // not empty. The last row clicks a label to show that the kind of widget clicked does not change
  // the states.
  const Row rows[] = {
      {"nothing at all", false, std::nullopt, w::Title_entry, "disabled disabled disabled disabled"},
      {"copied text only", false, "x", w::Title_entry, "disabled disabled normal disabled"},
      {"empty copied text", false, "", w::Title_entry, "disabled disabled disabled disabled"},
      {"selection in the clicked entry", true, std::nullopt, w::Positives_entry,
       "normal normal disabled normal"},
      {"selection elsewhere, click on a label", true, "x", w::AUC_button, "normal normal normal normal"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    call({"selection", "clear"});
    if (r.select_in_p) select(w::Positives_entry, 0, 2);
    app().copied = r.copied;
    right_click(r.clicked);
    EXPECT_EQ(app().clickedWidget, r.clicked);
    EXPECT_EQ(states(), r.expected);
    popupFocusOut(app());
  }
}

TEST_F(ContextMenu, TwoCopiesJoinOnTheClipboardWhilePasteTakesTheSecond) {
  select(w::Positives_entry, 0, 2);
  right_click(w::Positives_entry);
  copy_text(app());
  select(w::Negatives_entry, 0, 2);
  right_click(w::Negatives_entry);
  copy_text(app());
  // The clipboard holds "15" and "35" joined, while app().copied keeps only the latest copy; Paste
  // reads the latter.
  EXPECT_EQ(clipboard(), "1535");
  EXPECT_EQ(app().copied, "35");

  set_entry(w::Title_entry, "");
  right_click(w::Title_entry);
  paste_text(app());
  EXPECT_EQ(entry_text(w::Title_entry), "35");
}

TEST_F(ContextMenu, CutAndClearOnTheEntryHoldingTheSelection) {
  select(w::F1_entry, 0, 3);  // "0.6" of "0.65"
  right_click(w::F1_entry);
  cut_text(app());
  // The end of the range is exclusive: characters 0 to 2 go and only the last one stays.
  EXPECT_EQ(entry_text(w::F1_entry), "5");
  EXPECT_EQ(app().copied, "0.6");
  EXPECT_EQ(clipboard(), "0.6");

  select(w::H1_entry, 2, 4);  // "75" of "0.75"
  right_click(w::H1_entry);
  clear_text(app());
  EXPECT_EQ(entry_text(w::H1_entry), "0.");
  EXPECT_EQ(app().copied, "0.6");  // Clear copies nothing
  EXPECT_EQ(clipboard(), "0.6");
}

TEST_F(ContextMenu, OnALabelCopyCopiesButCutAndClearDeleteNothing) {
  struct Row {
    const char* what;
    void (*command)(app::App&);
    std::optional<std::string> copied;
    const char* clipboard;
  };
  // After Cut on a label the two stores differ: app().copied has "15", but the clipboard stays as
  // empty as the loop made it. Only Copy fills both, and Clear fills neither.
  const Row rows[] = {
      {"Copy", copy_text, "15", "15"},
      {"Cut: copied, then stopped before the clipboard", cut_text, "15", "<none>"},
      {"Clear", clear_text, std::nullopt, "<none>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Emptying both stores in each round keeps an earlier row's "15" from passing for this row's
    // result.
    call({"clipboard", "clear"});
    app().copied.reset();
    select(w::Positives_entry, 0, 2);
    right_click(w::Positives_button);
    r.command(app());
    EXPECT_EQ(entry_text(w::Positives_entry), "15");
    EXPECT_EQ(app().copied, r.copied);
    EXPECT_EQ(clipboard(), r.clipboard);
    popupFocusOut(app());
  }
}

TEST_F(ContextMenu, CutAndClearOnAnotherEntryLeaveBothEntries) {
  for (void (*command)(app::App&) : {cut_text, clear_text}) {
    set_entry(w::Positives_entry, "15");
    select(w::Positives_entry, 0, 2);
    // The selection is in one entry and the click on another; deleting needs both in the same
    // widget, so neither entry loses text.
    right_click(w::Negatives_entry);
    command(app());
    EXPECT_EQ(entry_text(w::Positives_entry), "15");
    EXPECT_EQ(entry_text(w::Negatives_entry), "35");
  }
}

TEST_F(ContextMenu, PasteReplacesTheSelectionWhereverTheCursorStood) {
  struct Row {
    const char* what;
    int sel_from, sel_to;  // -1: no selection
    int cursor;
    const char* expected;
  };
  // The selected text is deleted first and the paste goes in at the cursor, which shifts with the
  // deletion. In the last row, removing "bc" from "abcdef" leaves "adef" and moves the cursor from
  // 5 to 3, so the result is "ade" + "XY" + "f".
  const Row rows[] = {
      {"no selection: at the cursor", -1, -1, 2, "abXYcdef"},
      {"cursor at the selection's end (dragged rightwards)", 1, 3, 3, "aXYdef"},
      {"cursor at the selection's start (dragged leftwards)", 1, 3, 1, "aXYdef"},
      {"whole text selected", 0, 6, 6, "XY"},
      {"cursor before the selection", 3, 5, 0, "XYabcf"},
      {"cursor after the selection", 1, 3, 5, "adeXYf"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    call({"selection", "clear"});
    set_entry(w::Title_entry, "abcdef");
    // The cursor is placed after the text is set, since replacing the text can move it; selecting
    // a range afterwards leaves it where it is.
    call({w::Title_entry, "icursor", std::to_string(r.cursor)});
    if (r.sel_from >= 0) select(w::Title_entry, r.sel_from, r.sel_to);
    app().copied = "XY";
    right_click(w::Title_entry);
    paste_text(app());
    EXPECT_EQ(entry_text(w::Title_entry), r.expected);
    popupFocusOut(app());
  }
}

TEST_F(ContextMenu, PasteLeavesASelectionInAnotherWidgetAlone) {
  select(w::Positives_entry, 0, 2);
  set_entry(w::Title_entry, "ab");
  call({w::Title_entry, "icursor", "1"});
  app().copied = "XY";
  // The clicked entry has no selection of its own, so the paste deletes nothing and inserts at
  // cursor 1: "a" + "XY" + "b".
  right_click(w::Title_entry);
  paste_text(app());
  EXPECT_EQ(entry_text(w::Title_entry), "aXYb");
  EXPECT_EQ(entry_text(w::Positives_entry), "15");
}

TEST_F(ContextMenu, ReadOnlyTextAndLabelsStayAsTheyAre) {
  // The panel's text is read before the commands and compared afterwards, so the test does not
  // depend on its wording.
  const std::string results = call({w::Results_pad, "get", "1.0", "end"});
  app().copied = "XY";
  for (const char* widget : {w::Results_pad, w::AUC_button}) {
    SCOPED_TRACE(widget);
    right_click(widget);
    paste_text(app());
    clear_text(app());
    popupFocusOut(app());
  }
  EXPECT_EQ(call({w::Results_pad, "get", "1.0", "end"}), results);
  EXPECT_EQ(option(w::AUC_button, "-text"), "User defined AUC");
}

// Same fixture with a text already on the clipboard when the window starts, for the cases where
// app().copied is set before any copy.
class ClipboardFromElsewhere : public ContextMenu {
 protected:
  std::string clipboard_at_start() const override { return "from elsewhere"; }
};

TEST_F(ClipboardFromElsewhere, PasteIsReadyAtOnceAndTheFirstCopyReplacesIt) {
  EXPECT_EQ(app().copied, "from elsewhere");
  set_entry(w::Title_entry, "");
  right_click(w::Title_entry);
  EXPECT_EQ(states(), "disabled disabled normal disabled");
  paste_text(app());
  EXPECT_EQ(entry_text(w::Title_entry), "from elsewhere");

  select(w::Positives_entry, 0, 2);
  right_click(w::Positives_entry);
  // Copies made in this window join on the clipboard, but the first one must clear what another
  // program left there.
  copy_text(app());
  EXPECT_EQ(clipboard(), "15");  // not joined onto the other program's text
}

}  // namespace
}  // namespace tarvek::commands
