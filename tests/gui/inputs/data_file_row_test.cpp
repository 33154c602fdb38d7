// The data-file row through the real window: the Browse dialog, typed paths,
// the loaded-file label and "x" button, and the loading of the file on a press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/widgets.h"
#include "inputs/data_file_row.h"
#include "support/gui_fixture.h"

namespace tarvek::inputs {
namespace {

namespace fs = std::filesystem;
namespace w = app::w;
using testing::GuiFixture;
using State = engine::UserRocData::State;

// Exact text of the non-critical fault for a path that cannot be read; the tests compare the whole
// list with it, so an additional fault fails them too.
const std::string missing_message =
    "Filepath does not correspond to file (else: calculate and plot without user's ROC data input)";

// Gives each test a directory for real data files. A test puts a path into the entry, presses Plot
// and compares the row's widgets with the application state, where inFile_temp is the pending path
// and inFile the one taken by a press.
class FileRow : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    tk().set_var(w::iv_slider, "5");  // small runs
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("tarvek_file_row_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    GuiFixture::TearDown();
  }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // Binary mode writes the line ends exactly as given. The temporary stream closes at the end of
    // this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Presses Plot and tells whether the analysis ran: a run overwrites the -1 put here beforehand,
  // while a press that decides against running leaves it.
  bool press() {
    app().last_run_progress = -1;
    press_plot();
    return app().last_run_progress != -1;
  }
  // Existence is asked first because winfo manager is a Tcl error for a missing window. A widget
  // that exists but was taken out of the layout has no manager and counts as not shown.
  bool shown(const char* widget) {
    return call({"winfo", "exists", widget}) == "1" && call({"winfo", "manager", widget}) == "place";
  }
  std::string label() { return option(w::entered_file, "-text"); }
  // A reference into the live state, so it shows the faults of the latest press.
  const std::vector<std::string>& non_critical() { return app().state.input_error_message.non_critical; }

  fs::path dir_;
};

TEST_F(FileRow, BrowseFillsTheEntryAndThePendingPathOnly) {
  // The answer must be queued before the button is invoked; with an empty queue the dialog counts
  // as cancelled.
  dialogs.open_answers.push_back("/data/my roc.csv");
  call({w::Browse_button, "invoke"});
  ASSERT_EQ(dialogs.open_requests.size(), 1u);
  const auto& request = dialogs.open_requests[0];
  EXPECT_EQ(request.title, "Select a File");
  ASSERT_EQ(request.types.size(), 2u);
  EXPECT_EQ(request.types[0].label, "CSV (Comma delimited) files (.csv)");
  EXPECT_EQ(request.types[0].pattern, "*.csv");
  EXPECT_EQ(request.types[1].label, "All files");
  EXPECT_EQ(request.types[1].pattern, "*.*");
  EXPECT_EQ(entry_text(w::file_entry), "/data/my roc.csv");
  EXPECT_EQ(tk().get_var(w::sv_infile), "/data/my roc.csv");
  EXPECT_EQ(app().state.inFile_temp, "/data/my roc.csv");
  // Browsing alone loads nothing: the path stays pending until a press takes it.
  EXPECT_FALSE(app().state.inFile.has_value());
}

// Cancelling clears only the pending path. The press after it finds no new path, keeps a.csv and,
// with its data unchanged, does not run.
TEST_F(FileRow, CancellingEmptiesTheEntryAndKeepsTheLoadedFile) {
  const std::string path = write("a.csv", "0,0\n0.2,0.6\n0.5,0.9\n");
  set_entry(w::file_entry, path);
  press();
  call({w::Browse_button, "invoke"});  // no answer queued: cancelled
  EXPECT_EQ(entry_text(w::file_entry), "");
  EXPECT_EQ(app().state.inFile_temp, "");
  EXPECT_FALSE(press());
  EXPECT_EQ(app().state.inFile, path);
  EXPECT_EQ(label(), "a.csv");
}

TEST_F(FileRow, TypedPathIsTrimmedOnKeyRelease) {
  set_entry(w::file_entry, "  /tmp/x.csv \t");
  // Tk delivers key events to the window with the focus, so without this the generated release
  // might not reach the entry.
  call({"focus", "-force", w::file_entry});
  // A release inserts no character; it only triggers the handler that trims the text and stores it
  // as the pending path.
  call({"event", "generate", w::file_entry, "<KeyRelease>", "-keysym", "space"});
  settle();
  EXPECT_EQ(app().state.inFile_temp, "/tmp/x.csv");
  EXPECT_EQ(tk().get_var(w::sv_infile), "/tmp/x.csv");
}

// Return acts on the key press, which takes the path and empties the entry. The release that
// follows then stores the now empty text, so the pending path ends as "" while inFile keeps the
// file.
TEST_F(FileRow, ReturnInTheFileEntryTakesThePathAndTheReleaseEmptiesThePendingPath) {
  const std::string path = write("r.csv", "0.1,0.2\n");
  set_entry(w::file_entry, path);
  call({"focus", "-force", w::file_entry});
  call({"event", "generate", w::file_entry, "<KeyRelease>", "-keysym", "a"});
  settle();
  ASSERT_EQ(app().state.inFile_temp, path);
  call({"event", "generate", w::file_entry, "<KeyPress>", "-keysym", "Return"});
  call({"event", "generate", w::file_entry, "<KeyRelease>", "-keysym", "Return"});
  settle();
  EXPECT_EQ(app().state.inFile, path);
  EXPECT_TRUE(app().state.raw_data->has_points());
  EXPECT_EQ(app().state.inFile_temp, "");
  EXPECT_EQ(option(w::Plot_button, "-text"), "Plot");
}

TEST_F(FileRow, PressTakesTheFileIntoTheRow) {
  // A header line and semicolons as separators: the header yields no point, and the two rows
  // become FPR 0.1, 0.3 and TPR 0.4, 0.8.
  const std::string path = write("curve.csv", "FPR;TPR\n0.1;0.4\n0.3;0.8\n");
  set_entry(w::file_entry, path);
  EXPECT_TRUE(press());
  EXPECT_EQ(label(), "curve.csv");
  EXPECT_TRUE(shown(w::entered_file));
  EXPECT_TRUE(shown(w::delete_entered_file));
  EXPECT_EQ(option(w::delete_entered_file, "-foreground"), "red");
  EXPECT_EQ(app().state.inFile, path);
  EXPECT_EQ(entry_text(w::file_entry), "");
  EXPECT_EQ(*app().state.raw_data, engine::UserRocData::points({0.1, 0.3}, {0.4, 0.8}));
  EXPECT_EQ(app().state.ifault, 0);
  ASSERT_TRUE(app().results.tables != nullptr);
  EXPECT_TRUE(app().results.tables->area.has_value());
}

TEST_F(FileRow, AMissingValueGivesNoPValueWithTheExactDistribution) {
  set_entry(w::Positives_entry, "10");
  set_entry(w::Negatives_entry, "10");  // exact distribution
  // The second row has an FPR of 0.3 but no TPR, which makes the file's AUC and its p-value NaN.
  // The press still runs.
  set_entry(w::file_entry, write("gap.csv", "0.1,0.4\n0.3,\n"));
  ASSERT_TRUE(press());
  // The p-value is present but NaN, which differs from an absent one; this check also guards the
  // dereference below.
  ASSERT_TRUE(app().results.tables->PVAUC_file.has_value());
  EXPECT_TRUE(std::isnan(*app().results.tables->PVAUC_file));
  EXPECT_EQ(call({w::Results_pad, "get", "15.0", "15.end"}), "nan");  // p-value of the file's AUC
  EXPECT_EQ(call({w::Results_pad, "get", "17.0", "17.end"}), "nan");  // the file's AUC
}

// The file does not exist at the first press, which reports fault 1 and still runs. The path stays
// in inFile, so the second press reads the file again although the entry is empty; the label's
// colour is not renewed by that.
TEST_F(FileRow, FailedReadingIsNonCriticalAndTheLabelStaysRed) {
  const std::string path = dir_.string() + "/later.csv";
  set_entry(w::file_entry, path);
  EXPECT_TRUE(press());  // runs without user data
  EXPECT_EQ(app().state.ifault, 1);
  EXPECT_EQ(non_critical(), std::vector<std::string>{missing_message});
  EXPECT_EQ(app().state.raw_data->state, State::failed);
  EXPECT_EQ(label(), "later.csv");
  EXPECT_EQ(option(w::entered_file, "-foreground"), "red");
  EXPECT_TRUE(shown(w::delete_entered_file));
  EXPECT_EQ(dialogs.boxes.size(), 0u);

  write("later.csv", "0.1,0.2\n");  // corrected on disk; the entry stays empty
  EXPECT_TRUE(press());
  EXPECT_EQ(app().state.ifault, 0);
  EXPECT_EQ(*app().state.raw_data, engine::UserRocData::points({0.1}, {0.2}));
  EXPECT_EQ(option(w::entered_file, "-foreground"), "red");
}

TEST_F(FileRow, AnyChangedCellMakesTheNextPressRun) {
  const std::string path = write("c.csv", "0.1,0.2\n0.3,0.4\n0.5,0.6\n");
  set_entry(w::file_entry, path);
  ASSERT_TRUE(press());
  EXPECT_FALSE(press());
  // 0.6 and 0.6000000000000001 are neighbouring doubles, so the comparison of file data must be
  // exact: any tolerance would miss this change.
  write("c.csv", "0.1,0.2\n0.3,0.4\n0.5,0.6000000000000001\n");
  EXPECT_TRUE(press());
  write("c.csv", "0.1,0.2\n0.3,0.4\n0.5,0.6000000000000001\n0.7,\n");
  EXPECT_TRUE(press());
  EXPECT_FALSE(press());  // a missing cell equals a missing cell
}

// The button changes only what the row shows. The loaded path and its points stay in the state
// until the next press, which drops them and runs once without the file.
TEST_F(FileRow, RemoveButtonEmptiesTheRowAndTheNextPressDropsTheFile) {
  const std::string path = write("d.csv", "0.1,0.2\n");
  set_entry(w::file_entry, path);
  ASSERT_TRUE(press());
  // Kept for comparison: removing the file must not alter the Plot button's text.
  const std::string button_text = option(w::Plot_button, "-text");
  call({w::delete_entered_file, "invoke"});
  EXPECT_FALSE(shown(w::entered_file));
  EXPECT_FALSE(shown(w::delete_entered_file));
  EXPECT_EQ(label(), "");
  EXPECT_EQ(option(w::Plot_button, "-text"), button_text);
  EXPECT_EQ(app().state.inFile, path);
  EXPECT_TRUE(app().state.raw_data->has_points());

  EXPECT_TRUE(press());
  EXPECT_FALSE(app().state.inFile.has_value());
  EXPECT_EQ(app().state.raw_data->state, State::none);
  // Stricter than shown(): after the press the label widget is destroyed, not just taken out of
  // the layout.
  EXPECT_EQ(call({"winfo", "exists", w::entered_file}), "0");
  EXPECT_FALSE(press());  // nothing left to drop
}

// Code points of a UTF-8 text, each as its own string.
std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (unsigned char c : utf8) {
    // Bytes of the form 10xxxxxx continue a character; any other starts a new one. "é" is C3 A9:
    // C3 opens a string and A9 joins it. The text must not begin with a continuation byte, as
    // out.back() needs an element.
    if ((c & 0xC0) != 0x80) out.emplace_back();
    out.back() += static_cast<char>(c);
  }
  return out;
}

// A name far wider than X allows a window to be once drew the label as one
// huge pixmap and ended the program with an X error. The label keeps the
// name's start and end around "…", within its strip, whole characters only.
TEST_F(FileRow, AVeryLongNameIsShortenedInTheMiddleToFitTheStrip) {
  struct Row {
    const char* what;
    std::string head, tail;  // each repeated to make up the name
  };
  const Row rows[] = {
      {"ascii", "a", "b"},
      {"two-byte letters", "é", "ü"},
      {"three-byte letters", "日", "本"},
  };
  // The configured width of the strip in pixels, the upper limit for the label's width below.
  const int strip = std::stoi(option(w::file_entered, "-width"));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string name;
    // Two times 49,998 letters and the 4 of ".csv" make 100,000 characters; with three-byte
    // letters that is 299,992 bytes, so counting bytes and counting characters give very different
    // cuts.
    for (int i = 0; i < 49'998; ++i) name += r.head;
    for (int i = 0; i < 49'998; ++i) name += r.tail;
    name += ".csv";  // 100,000 characters
    const std::string path = dir_.string() + "/" + name;
    set_entry(w::file_entry, path);
    press();
    settle();
    EXPECT_EQ(app().state.inFile, path);
    EXPECT_EQ(non_critical(), std::vector<std::string>{missing_message});  // no system takes such a name

    const auto shown_chars = characters(label());
    const auto dots = std::find(shown_chars.begin(), shown_chars.end(), "…");
    ASSERT_NE(dots, shown_chars.end()) << label();
    // At least two characters must remain before the dots.
    ASSERT_GT(dots - shown_chars.begin(), 1);
    // Compares whole characters, so a letter cut between its bytes would show up as a mismatch.
    for (auto c = shown_chars.begin(); c != dots; ++c) EXPECT_EQ(*c, r.head);
    EXPECT_TRUE(label().ends_with(r.tail + ".csv")) << label();
    // The requested width comes from the label's own text and font, so clipping by the strip
    // cannot hide a text that is too long.
    EXPECT_LE(std::stoi(call({"winfo", "reqwidth", w::entered_file})), strip);
    EXPECT_EQ(option(w::entered_file, "-foreground"), "red");
  }
}

// Nothing follows the last separator, so the label is empty while the "x" button still shows. As
// after that button, the next press drops the file, and its fault goes with it.
TEST_F(FileRow, PathEndingInASeparatorShowsAnEmptyLabelAndIsDroppedNextPress) {
  set_entry(w::file_entry, dir_.string() + "/");
  press();
  EXPECT_EQ(label(), "");
  EXPECT_TRUE(shown(w::delete_entered_file));
  EXPECT_EQ(non_critical(), std::vector<std::string>{missing_message});
  press();
  EXPECT_FALSE(app().state.inFile.has_value());
  EXPECT_EQ(app().state.raw_data->state, State::none);
  EXPECT_TRUE(non_critical().empty());
}

// A backslash separates only on Windows, where a slash does too; on Linux it is an ordinary
// character of the name, so "C:\data\roc.csv" comes back whole. A path ending in a separator gives
// an empty name.
TEST(LastPathComponent, PerPlatformSeparators) {
  const struct {
    const char* path;
    app::Platform os;
    const char* last;
  } cases[] = {
      {"/home/u/roc.csv", app::Platform::linux_os, "roc.csv"},
      {"C:\\data\\roc.csv", app::Platform::linux_os, "C:\\data\\roc.csv"},
      {"C:\\data\\roc.csv", app::Platform::windows_os, "roc.csv"},
      {"C:\\data/sub\\roc.csv", app::Platform::windows_os, "roc.csv"},
      {"roc.csv", app::Platform::macos_os, "roc.csv"},
      {"/home/u/", app::Platform::linux_os, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(last_path_component(c.path, c.os), c.last) << c.path;
}

}  // namespace
}  // namespace tarvek::inputs
