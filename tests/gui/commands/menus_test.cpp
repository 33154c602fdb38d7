// The menu bar, the Save menubutton's menus and the View menu, driven
// through the real Tk menus.
#include <gtest/gtest.h>
#include <tk.h>

#include <string>
#include <vector>

#include "app/widgets.h"
#include "commands/help_texts.h"
#include "commands/menus.h"
#include "support/gui_fixture.h"

namespace tarvek::commands {
namespace {

namespace w = app::w;
using testing::GuiFixture;

// One menu entry as Tk shows it.
struct Entry {
  std::string type;
  std::string label;
  std::string state;
  std::string cascade;  // the submenu of a cascade entry

  // Compares all four fields, so a whole menu can be checked with one EXPECT_EQ on two vectors.
  bool operator==(const Entry&) const = default;
};

// Used by GoogleTest to print entries when a comparison fails, for example {command 'Exit' normal
// }.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.type << " '" << e.label << "' " << e.state << " " << e.cascade << "}";
}

// The blank fields must match what entries() stores for a separator.
Entry sep() { return {"separator", "", "", ""}; }
Entry cmd(const char* label, const char* state = "normal") { return {"command", label, state, ""}; }
Entry casc(const char* label, const char* menu, const char* state = "normal") {
  return {"cascade", label, state, menu};
}

class Menus : public GuiFixture {
 protected:
  // Reads a menu back from Tk entry by entry, in order, so the tests compare what the user would
  // see and not what the building code meant to add.
  std::vector<Entry> entries(const char* menu) {
    std::vector<Entry> out;
    const std::string last = call({menu, "index", "end"});
    // Tk answers "none" for the last index of an empty menu, which std::stoi could not convert.
    if (last == "none") return out;
    // The bound is inclusive because "index end" is the last index, not the count: a menu with
    // three entries gives 2.
    for (int i = 0; i <= std::stoi(last); ++i) {
      const std::string ix = std::to_string(i);
      const std::string type = call({menu, "type", ix});
      // Separators have no label option, so asking for one would be a Tk error. They are stored
      // and skipped before the options are read.
      if (type == "separator") {
        out.push_back(sep());
        continue;
      }
      out.push_back({type, call({menu, "entrycget", ix, "-label"}), call({menu, "entrycget", ix, "-state"}),
                     type == "cascade" ? call({menu, "entrycget", ix, "-menu"}) : ""});
    }
    return out;
  }

  // Chooses an entry by its label, so the tests do not depend on positions. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void invoke(const char* menu, const char* label) {
    const auto index = menu_entry(app(), menu, label);
    ASSERT_TRUE(index.has_value()) << label;
    call({menu, "invoke", std::to_string(*index)});
    settle();
  }

  // The six save entries, in the order File menu, then Save menubutton.
  std::vector<std::string> save_entry_states() {
    std::vector<std::string> states;
    // Looked up by label because the positions differ: the three entries are at 0, 1 and 2 in the
    // File menu, but at 0, 2 and 4 in the Save menu, which has separators between them.
    for (const char* menu : {w::filemenu, w::Save_menu})
      for (const char* label : {"Save as...", "Save", "Save all (.zip)"})
        states.push_back(call({menu, "entrycget", std::to_string(*menu_entry(app(), menu, label)), "-state"}));
    return states;
  }
};

// Shared by the "Save as..." submenus of the File menu and of the Save menubutton, which must
// offer the same entries in the same order.
const std::vector<Entry> save_as_entries{cmd("ROC plot"), cmd("Plot (F₁, H₁)"), sep(),
                                         cmd("out_field"), cmd("out_CL"), cmd("out_p"),
                                         cmd("out_F1H1"), cmd("out_k_F1H1")};

// At start-up only the two cascades and "Save all (.zip)" are disabled. The entries inside the
// submenus are normal from the beginning and are out of reach just because their parent entry is
// disabled.
TEST_F(Menus, MenuBarStructureAtStartUp) {
  EXPECT_EQ(call({".", "cget", "-menu"}), w::menubar);
  EXPECT_EQ(entries(w::menubar), (std::vector<Entry>{casc("File", w::filemenu), casc("View", w::viewmenu),
                                                     casc("Help", w::helpmenu)}));
  EXPECT_EQ(entries(w::filemenu),
            (std::vector<Entry>{casc("Save as...", w::submenu1, "disabled"), casc("Save", w::submenu2, "disabled"),
                                cmd("Save all (.zip)", "disabled"), sep(), cmd("Exit")}));
  EXPECT_EQ(entries(w::submenu1), save_as_entries);
  EXPECT_EQ(entries(w::submenu2),
            (std::vector<Entry>{cmd("Save ROC plot (.png)"), cmd("Save Plot (F₁, H₁) (.png)"), sep(),
                                cmd("out_field (.csv)"), cmd("out_CL (.csv)"), cmd("out_p (.csv)"),
                                cmd("out_F1H1 (.csv)"), cmd("out_k_F1H1 (.csv)")}));
  EXPECT_EQ(entries(w::viewmenu),
            (std::vector<Entry>{cmd("Hit Rate / False-Alarm Rate View"), cmd("Sensitivity / Specificity View"),
                                cmd("True Positive Rate / False Positive Rate")}));
  EXPECT_EQ(entries(w::helpmenu), (std::vector<Entry>{cmd("Help"), cmd("About")}));
  // A tear-off line would take index 0 and move every other entry down by one, which would break
  // calls by number such as "invoke 0" on the Help menu.
  for (const char* m : {w::menubar, w::filemenu, w::submenu1, w::submenu2, w::viewmenu, w::helpmenu})
    EXPECT_EQ(option(m, "-tearoff"), "0") << m;
}

TEST_F(Menus, SaveMenubuttonStructureAndLook) {
  EXPECT_EQ(option(w::Save_button, "-menu"), w::Save_menu);
  EXPECT_EQ(entries(w::Save_menu),
            (std::vector<Entry>{casc("Save as...", w::submenu_save_as, "disabled"), sep(),
                                casc("Save", w::submenu_save, "disabled"), sep(),
                                cmd("Save all (.zip)", "disabled")}));
  EXPECT_EQ(entries(w::submenu_save_as), save_as_entries);
  EXPECT_EQ(entries(w::submenu_save),
            (std::vector<Entry>{cmd("ROC plot (.png)"), cmd("Plot (F₁, H₁) (.png)"), sep(),
                                cmd("out_field (.csv)"), cmd("out_CL (.csv)"), cmd("out_p (.csv)"),
                                cmd("out_F1H1 (.csv)"), cmd("out_k_F1H1 (.csv)")}));
  struct Look {
    const char* menu;
    const char* borderwidth;
  };
  // Only the border width differs, 0 for the top menu and 10 for its two submenus. The other look
  // options are the same for all three.
  for (const Look& l : {Look{w::Save_menu, "0"}, Look{w::submenu_save_as, "10"}, Look{w::submenu_save, "10"}}) {
    SCOPED_TRACE(l.menu);
    EXPECT_EQ(option(l.menu, "-tearoff"), "0");
    EXPECT_EQ(option(l.menu, "-borderwidth"), l.borderwidth);
    EXPECT_EQ(option(l.menu, "-activebackground"), "#053740");
    EXPECT_EQ(option(l.menu, "-activeborderwidth"), "0");
    EXPECT_EQ(option(l.menu, "-relief"), "flat");
  }
}

// Takes a snapshot of both menus, enables the entries, and then undoes the expected change in a
// second snapshot. Whatever still differs was changed without need.
TEST_F(Menus, EnablingTouchesExactlyTheSixSaveEntries) {
  const auto file_before = entries(w::filemenu);
  const auto save_before = entries(w::Save_menu);
  enable_save_entries(app());
  EXPECT_EQ(save_entry_states(), std::vector<std::string>(6, "normal"));
  // Everything else as it was, apart from those states.
  auto file_after = entries(w::filemenu);
  auto save_after = entries(w::Save_menu);
  // Separators have an empty state and Exit is normal from the start, so both are left alone. If
  // Exit had been disabled or a label changed, the comparison below would show it.
  for (auto* v : {&file_after, &save_after})
    for (auto& e : *v)
      if (e.type != "separator" && e.label != "Exit") e.state = "disabled";
  EXPECT_EQ(file_after, file_before);
  EXPECT_EQ(save_after, save_before);
}

TEST_F(Menus, ThePlotPressEnablesTheSaveEntries) {
  EXPECT_EQ(save_entry_states(), std::vector<std::string>(6, "disabled"));
  press_plot();
  EXPECT_EQ(save_entry_states(), std::vector<std::string>(6, "normal"));
  press_plot();  // an unchanged press leaves them enabled
  EXPECT_EQ(save_entry_states(), std::vector<std::string>(6, "normal"));
}

// "abc" is refused as the number of positives, so the press leaves no tables, yet the save entries
// are enabled all the same. Each save command therefore has to cope with missing results itself.
TEST_F(Menus, ARefusedFirstPressStillEnablesThemAndSavingFindsNothing) {
  set_entry(w::Positives_entry, "abc");
  press_plot();
  ASSERT_FALSE(app().results.tables != nullptr);
  EXPECT_EQ(save_entry_states(), std::vector<std::string>(6, "normal"));

  // Drops what the refused press may have shown, so that the indices below count from the first
  // save command.
  dialogs.boxes.clear();
  // The order of these five calls fixes the order of the boxes: two for plots, two for the zip,
  // and none for the single table.
  invoke(w::submenu1, "ROC plot");
  invoke(w::submenu_save_as, "Plot (F₁, H₁)");
  invoke(w::filemenu, "Save all (.zip)");
  invoke(w::Save_menu, "Save all (.zip)");
  invoke(w::submenu2, "out_p (.csv)");  // silent without results
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(dialogs.boxes[0].title, "Help");
  EXPECT_EQ(dialogs.boxes[0].message, "No plot to save");
  EXPECT_EQ(dialogs.boxes[1].message, "No plot to save");
  EXPECT_EQ(dialogs.boxes[2].message, "No data to save");
  EXPECT_EQ(dialogs.boxes[3].message, "No data to save");
  // The commands must stop before asking the user for a file name.
  EXPECT_TRUE(dialogs.save_requests.empty());
}

// Tk_MainWindow gives null once the main window is destroyed, and the interpreter is still there
// to be asked.
TEST_F(Menus, ExitEndsTheMainWindow) {
  invoke(w::filemenu, "Exit");
  // With no main window left, Tk's event loop returns.
  EXPECT_EQ(Tk_MainWindow(tk().raw()), nullptr);
}

// Menu label and the style name it stores. The three view tests below walk this table in order, so
// each loop ends with "math".
const char* const view_entries[][2] = {
    {"Hit Rate / False-Alarm Rate View", "earth"},
    {"Sensitivity / Specificity View", "med"},
    {"True Positive Rate / False Positive Rate", "math"},
};

// Before the first press situation is 0, and a view change must leave it so and produce no tables.
// The help texts come from the stored style and follow without a run.
TEST_F(Menus, ViewBeforeAnyRunChangesTheHelpTextsAtOnceAndRunsNothing) {
  for (const auto& [label, style] : view_entries) {
    SCOPED_TRACE(label);
    invoke(w::viewmenu, label);
    EXPECT_EQ(app().state.act_view_style, style);
    EXPECT_EQ(app().state.situation, 0);
    EXPECT_FALSE(app().results.tables != nullptr);

    // Emptied in each round, so box 0 belongs to the F1 button and box 1 to the H1 button of the
    // current style.
    dialogs.boxes.clear();
    call({w::F1_button, "invoke"});
    call({w::H1_button, "invoke"});
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    const F1_H1_messages expected(style);
    EXPECT_EQ(dialogs.boxes[0].message, expected.F1_button_help_msg);
    EXPECT_EQ(dialogs.boxes[1].message, expected.H1_button_help_msg);
  }
}

// After a press situation is 1, and from then on a view change computes again. Clearing the tables
// beforehand is what makes a new run visible.
TEST_F(Menus, ViewAfterARunRunsAgainEvenForTheSameStyle) {
  press_plot();
  ASSERT_EQ(app().state.situation, 1);
  for (const auto& [label, style] : view_entries) {
    SCOPED_TRACE(label);
    app().results.tables.reset();  // a re-run fills them again
    invoke(w::viewmenu, label);
    EXPECT_EQ(app().state.act_view_style, style);
    EXPECT_TRUE(app().results.tables != nullptr);
  }
  // The loop has just ended on "math", so the call below selects the style already in force. It
  // must run nonetheless.
  app().results.tables.reset();
  invoke(w::viewmenu, "True Positive Rate / False Positive Rate");  // the current style again
  EXPECT_TRUE(app().results.tables != nullptr);
}

// After a press the user was told cannot be computed, a view change runs
// nothing: no analysis with the rejected values (P = 2.5 would run as 2),
// only the style and with it the F₁/H₁ help texts change.
TEST_F(Menus, ViewAfterACriticalPressOnlyStoresTheStyle) {
  // A good run comes first, so that situation is 1 and a view change would normally compute again.
  // Only the rejected input can then be the reason why nothing runs.
  press_plot();
  ASSERT_EQ(app().state.situation, 1);
  // The output of the good run. It is compared after each view change below, so even a run that
  // only added text would be noticed.
  const std::string results = call({w::Results_pad, "get", "1.0", "end"});
  // One bad value per row: a fraction, a zero count, a word and an empty field.
  const std::string critical_entries[][2] = {
      {w::Positives_entry, "2.5"}, {w::Negatives_entry, "0"}, {w::AUC_entry, "x"}, {w::F1_entry, ""}};
  for (const auto& [entry, text] : critical_entries) {
    SCOPED_TRACE(std::string(entry) + " = " + text);
    // Kept so that the entry can be put back at the end of the round; each row then has exactly
    // one wrong entry.
    const std::string old_text = entry_text(entry.c_str());
    set_entry(entry.c_str(), text);
    dialogs.boxes.clear();
    press_plot();
    // ifault is 2 after a rejected press and returns to 0 after the corrected one further down.
    ASSERT_EQ(app().state.ifault, 2);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Input Error");
    for (const auto& [label, style] : view_entries) {
      SCOPED_TRACE(label);
      // Emptied before each view change, so tables that are present afterwards could only come
      // from a run that should not have happened.
      app().results.tables.reset();
      invoke(w::viewmenu, label);
      EXPECT_EQ(app().state.act_view_style, style);
      EXPECT_FALSE(app().results.tables != nullptr);
      // The stored value must stay at 15 even in the row where the positives entry reads 2.5.
      EXPECT_EQ(app().state.p_old, 15);
      EXPECT_EQ(call({w::Results_pad, "get", "1.0", "end"}), results);

      dialogs.boxes.clear();
      call({w::F1_button, "invoke"});
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].message, F1_H1_messages(style).F1_button_help_msg);
    }
    // Corrected, the next press runs and view changes re-run again.
    set_entry(entry.c_str(), old_text);
    press_plot();
    ASSERT_EQ(app().state.ifault, 0);
    // The corrected press has just filled the tables itself. They are cleared so that the last
    // check sees only what the view change produces.
    app().results.tables.reset();
    invoke(w::viewmenu, view_entries[0][0]);
    EXPECT_TRUE(app().results.tables != nullptr);
  }
}

}  // namespace
}  // namespace tarvek::commands
