// The save commands through the real window: the dialogs each asks with on
// every platform, what each does without results, the direct saves into the
// application folder, the nine figure formats at the canvas's size and view,
// the zip archive, every failure told in an error box with nothing left half
// written, and the busy cursor around each save.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets.h"
#include "commands/export.h"
#include "commands/menus.h"
#include "export/csv_table.h"
#include "export/default_names.h"
#include "figure/image_codecs.h"
#include "plots/figure_view.h"
#include "support/file_size_limit.h"
#include "support/gui_fixture.h"
#include "support/zip_entries.h"

namespace tarvek::commands {
namespace {

namespace fs = std::filesystem;
namespace w = app::w;
using app::Platform;
using testing::GuiFixture;

// Both start-up pages are expected at this size where a test runs on the fixture's own platform.
// The per-platform direct saves ask plots::canvas_size instead, since the width varies there.
constexpr int canvas_width = 695, canvas_height = 600;
const char* const roc_name = "ROC_curve_P15_Q35";  // the window's start-up inputs
const char* const f1h1_name = "Plot_075_065";
const char* const table_names[] = {"out_field", "out_CL", "out_p", "out_F1H1", "out_k_F1H1"};

// Binary mode keeps "\r\n" and picture bytes as they are on disk. A file that can't be opened
// reads as an empty string, so a missing file shows up as a failed comparison and not as an
// exception.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so the file is flushed and closed by
// the end of the statement and the next line can already read it.
void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Lists direct children only, files and folders alike, without descending. Comparing the whole set
// is how the tests notice stray temporary files and work folders. A folder that doesn't exist
// throws.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Each step shifts the earlier bytes up by eight bits: 00 00 02 B7 gives 0x2B7 = 695. The cast to
// unsigned char stops a byte such as B7 from being sign-extended, and at() throws on a file that
// is too short.
std::uint32_t big_endian32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// Width and height from a PNG's header chunk.
std::pair<int, int> png_size(const std::string& png) {
  // The 8-byte signature, the chunk's 4-byte length and its 4-byte type "IHDR" come first, so the
  // width starts at byte 16 and the height at byte 20.
  return {static_cast<int>(big_endian32(png, 16)), static_cast<int>(big_endian32(png, 20))};
}

// Width and height from the first directory of a TIFF file (either byte order).
std::pair<int, int> tiff_size(const std::string& tif) {
  const bool little = tif.compare(0, 2, "II") == 0;
  // Builds a number of the given length in the file's own byte order. A little-endian file is read
  // from the last byte backwards: for B7 02 the loop takes 02, then B7, and gives 0x02B7 = 695.
  auto number = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const auto byte = static_cast<unsigned char>(tif.at(at + static_cast<std::size_t>(little ? bytes - 1 - i : i)));
      v = (v << 8) | byte;
    }
    return v;
  };
  // Bytes 4 to 7 of the header hold the offset of the first directory, which need not follow the
  // header directly.
  const std::size_t ifd = number(4, 4);
  int width = 0, height = 0;
  // A directory is a 2-byte count followed by entries of 12 bytes: tag, type, count of values, and
  // the value itself.
  for (std::uint32_t k = 0, n = number(ifd, 2); k < n; ++k) {
    const std::size_t entry = ifd + 2 + 12 * k;
    const std::uint32_t tag = number(entry, 2), type = number(entry + 2, 2);
    // Type 3 is a 16-bit value, stored at the start of the 4-byte value field. Reading all four
    // bytes in a big-endian file would give the number shifted up by 16 bits.
    const std::uint32_t value = type == 3 ? number(entry + 8, 2) : number(entry + 8, 4);
    // Tags 256 and 257 are the image's width and height. If either is absent its result stays 0,
    // which no expected size matches.
    if (tag == 256) width = static_cast<int>(value);
    if (tag == 257) height = static_cast<int>(value);
  }
  return {width, height};
}

using testing::read_zip;

// The process's working folder moved for one test.
class WorkingFolder {
 public:
  // The old folder is recorded in the initializer list, before the body moves the process.
  // Relative paths used during the test then resolve inside `folder`, where names_in can see what
  // was written.
  explicit WorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() {
    std::error_code ec;
    // The error code overload keeps the destructor from throwing, which would end the process if a
    // test were already unwinding. It runs when the test body ends, before TearDown deletes the
    // folder the process stood in.
    fs::current_path(old_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path old_;
};

// The window with a temporary folder: `folder` holds `app_folder`, the
// folder of the program (app().started_as names a program in it).
class ExportWindow : public GuiFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because app() is used further down to set started_as.
    GuiFixture::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "tarvek-export-XXXXXX").string();
    // mkdtemp replaces the X's inside the string's own buffer, so `tmpl` holds the real folder
    // name only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    folder = tmpl;
    app_folder = folder / "app";
    fs::create_directory(app_folder);
    // No such program exists; the tests only need a path whose parent is app_folder, so that
    // direct saves land there.
    app().started_as = (app_folder / "tarvek").string();
  }
  void TearDown() override {
    // The window is taken down before its files are deleted, and the error code keeps a failed
    // deletion from throwing out of the tear-down.
    GuiFixture::TearDown();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // A Plot press with the start-up inputs, which must give results.
  void plot() {
    // The assertions below return from this helper but not from the calling test. The second also
    // needs `dialogs.boxes` to be empty beforehand, so a test that has provoked a box must clear
    // it before plotting again.
    press_plot();
    ASSERT_NE(app().results.tables, nullptr);
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].message;
  }

  // Looks the entry up by its label, so the tests don't depend on positions in the menu. Tk
  // ignores "invoke" on a disabled entry, so a test that expects an effect needs the entry enabled
  // by an earlier press. settle() then lets the window finish its pending work.
  void invoke(const char* menu, const std::string& label) {
    const auto index = menu_entry(app(), menu, label);
    ASSERT_TRUE(index.has_value()) << menu << " " << label;
    call({menu, "invoke", std::to_string(*index)});
    settle();
  }

  // Answers the next save dialog with `path`, then chooses the entry.
  void save_as(const char* menu, const std::string& label, const fs::path& path) {
    // The answer is queued before the entry is chosen because the command asks its question while
    // invoke() is still running.
    dialogs.save_answers.push_back(path.string());
    invoke(menu, label);
  }

  // The seven direct "Save" entries of one menu; the File menu's figure
  // entries begin with "Save ".
  void save_all_directly(const char* menu, const std::string& figure_prefix) {
    // The prefix is "Save " for submenu2 and empty for submenu_save; the table entries carry the
    // same labels in both menus.
    invoke(menu, figure_prefix + "ROC plot (.png)");
    invoke(menu, figure_prefix + "Plot (F₁, H₁) (.png)");
    for (const char* name : table_names) invoke(menu, std::string(name) + " (.csv)");
  }

  // The text a table's file should hold, made from the results the window holds at this moment.
  // Call it after a successful plot(), since it dereferences the results, and before another press
  // replaces them. An unknown table name throws from at().
  std::string csv_of(const char* table, exporting::LineEnd end = exporting::LineEnd::lf) {
    const engine::RunResults& r = *app().results.tables;
    const std::map<std::string, const engine::ResultTable*> tables{
        {"out_field", &r.out_field}, {"out_CL", &r.out_CL}, {"out_p", &r.out_p},
        {"out_F1H1", &r.out_F1H1},   {"out_k_F1H1", &r.out_k_F1H1}};
    return exporting::csv_text(*tables.at(table), end);
  }

  // Only errors titled "Save Error" were shown; their messages.
  std::vector<std::string> save_errors() {
    // The boxes are read but not cleared, so a test that checks several failures in turn must
    // clear `dialogs.boxes` between them or it gets the earlier messages again.
    std::vector<std::string> out;
    for (const auto& b : dialogs.boxes) {
      EXPECT_EQ(b.kind, "error");
      EXPECT_EQ(b.title, "Save Error");
      out.push_back(b.message);
    }
    return out;
  }

  fs::path folder, app_folder;
};

// ---------------------------------------------------------------------------
// The dialogs, per platform.

struct PlatformCase {
  // One platform and what the dialogs must show on it. On macOS the expected folder is the one
  // that holds the .app bundle, not the one that holds the program:
  // /Applications/TARVEK.app/Contents/MacOS/TARVEK gives /Applications.
  Platform os;
  const char* name;
  std::string started_as;  // a program in a folder
  std::string folder;      // give_path of it
  std::string bare;        // the program started by a bare name
  const char* line_end;
};

const PlatformCase platform_cases[] = {
    {Platform::linux_os, "Linux", "/opt/tarvek/bin/tarvek", "/opt/tarvek/bin", "tarvek", "\n"},
    {Platform::windows_os, "Windows", "C:\\Program Files\\TARVEK\\tarvek.exe", "C:\\Program Files\\TARVEK",
     "tarvek.exe", "\r\n"},
    {Platform::macos_os, "macOS", "/Applications/TARVEK.app/Contents/MacOS/TARVEK", "/Applications", "TARVEK",
     "\n"},
};

class ExportDialogs : public ExportWindow, public ::testing::WithParamInterface<PlatformCase> {
 protected:
  // The fixture's platform comes from the test parameter, so the rules of all three platforms are
  // tested on one machine.
  Platform platform() const override { return GetParam().os; }

  // Every "Save as..." entry of both menus and both "Save all (.zip)" entries, cancelled.
  void choose_every_dialog_entry() {
    // The order matters to expect_requests, which finds requests by position: 0 to 6 are the first
    // menu's, 7 to 13 the second's, 14 and 15 the two zip entries. Within a menu the figures come
    // first, then the tables in the order of table_names.
    for (const char* menu : {w::submenu1, w::submenu_save_as}) {
      invoke(menu, "ROC plot");
      invoke(menu, "Plot (F₁, H₁)");
      for (const char* t : table_names) invoke(menu, t);
    }
    invoke(w::filemenu, "Save all (.zip)");
    invoke(w::Save_menu, "Save all (.zip)");
  }

  // Checks the 16 requests recorded by choose_every_dialog_entry. `before` and `after` are the
  // times around those calls; the proposed archive name contains the time, so it can only be
  // checked to lie between the two.
  void expect_requests(const std::string& initial_dir, std::time_t before, std::time_t after) {
    const bool windows = GetParam().os == Platform::windows_os;
    const std::vector<app::FileType> figure_types{{"Portable Graphics Format (.png)", "*.png"},
                                                  {"Encapsulated Postscript (.eps)", "*.eps"},
                                                  {"Joint Photographic Group (.jpeg)", "*.jpeg"},
                                                  {"Portable Document Format (.pdf)", "*.pdf"},
                                                  {"PGF code for LaTeX (.pgf)", "*.pgf"},
                                                  {"Postscript (.ps)", "*.ps"},
                                                  {"Raw RGBA bitmap (.raw)", "*.raw"},
                                                  {"Scalable Vector Graphics (.svg)", "*.svg"},
                                                  {"Tagged Image File Format (.tif)", "*.tif"},
                                                  {"All files", "*.*"}};
    const std::vector<app::FileType> csv_types{{"CSV (Comma delimited) files (.csv)", "*.csv"}, {"All files", "*.*"}};
    const std::vector<app::FileType> zip_types{{".zip  files", "*.zip"}, {"All files", "*.*"}};
    // The sizes are compared first so that b[i] stays in range. Order counts too, because the
    // list's order is the order in which the user sees the types.
    auto same_types = [](const std::vector<app::FileType>& a, const std::vector<app::FileType>& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].label != b[i].label || a[i].pattern != b[i].pattern) return false;
      return true;
    };

    // An assertion rather than an expectation: the lookups below index by position and need all 16
    // requests.
    ASSERT_EQ(dialogs.save_requests.size(), 16u);
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE(m == 0 ? "File menu" : "Save menubutton");
      for (int k = 0; k < 7; ++k) {
        // With m = 1 and k = 3 this is request 10: the Save menubutton's entry for table_names[1],
        // "out_CL".
        const app::FileDialogRequest& r = dialogs.save_requests.at(static_cast<std::size_t>(7 * m + k));
        SCOPED_TRACE(r.initial_file);
        EXPECT_EQ(r.initial_dir, initial_dir);
        if (k < 2) {
          EXPECT_EQ(r.title, "Save Plot");
          EXPECT_EQ(r.initial_file, k == 0 ? roc_name : f1h1_name);
          EXPECT_TRUE(same_types(r.types, figure_types));
          // For figures and tables a default extension is expected only on Windows; on the other
          // platforms the field must be empty. The zip dialogs below expect theirs on every
          // platform.
          EXPECT_EQ(r.default_extension, windows ? ".png" : "");
        } else {
          EXPECT_EQ(r.title, "Save File");
          EXPECT_EQ(r.initial_file, table_names[k - 2]);
          EXPECT_TRUE(same_types(r.types, csv_types));
          EXPECT_EQ(r.default_extension, windows ? ".csv" : "");
        }
      }
    }
    for (std::size_t z = 14; z < 16; ++z) {
      const app::FileDialogRequest& r = dialogs.save_requests[z];
      EXPECT_EQ(r.title, "Zip Files");
      EXPECT_EQ(r.initial_dir, initial_dir);
      EXPECT_TRUE(same_types(r.types, zip_types));
      EXPECT_EQ(r.default_extension, ".zip");
      // Same length, so text order is time order.
      EXPECT_GE(r.initial_file, exporting::zip_initial_name(before));
      EXPECT_LE(r.initial_file, exporting::zip_initial_name(after));
      // "TARVEK_" and 14 digits make 21 characters. The two comparisons above rest on this fixed
      // length, as text of differing lengths would not sort by time.
      EXPECT_EQ(r.initial_file.size(), std::string("TARVEK_20240229235958").size());
    }
  }
};

TEST_P(ExportDialogs, EverySaveAsEntryAsksInTheApplicationFolderWithItsTypes) {
  // None of these program paths has to exist, because each dialog is cancelled and nothing is
  // written.
  app().started_as = GetParam().started_as;
  plot();
  // The clock is read on both sides of the whole round, so the check holds even if a second passes
  // while the dialogs are being answered.
  const std::time_t before = std::time(nullptr);
  choose_every_dialog_entry();
  const std::time_t after = std::time(nullptr);
  expect_requests(GetParam().folder, before, after);
  EXPECT_TRUE(dialogs.boxes.empty());  // cancelled: no message
  EXPECT_TRUE(names_in(app_folder).empty());
}

TEST_P(ExportDialogs, ABareProgramNameOpensTheDialogsInTheWorkingFolder) {
  app().started_as = GetParam().bare;
  plot();
  // Moved after the plot and kept until the test ends, so both the dialogs and the expected path
  // below see the same working folder.
  const WorkingFolder cwd(folder);
  const std::time_t before = std::time(nullptr);
  choose_every_dialog_entry();
  const std::time_t after = std::time(nullptr);
  // The expected folder is read back from the process instead of taken from `folder`: if the
  // temporary path runs through a symbolic link, the two spell the same place differently.
  expect_requests(fs::current_path().string(), before, after);
}

TEST_P(ExportDialogs, SaveAsWritesTheChosenTableWithThePlatformsLineEnd) {
  plot();
  save_as(w::submenu1, "out_p", folder / "chosen.csv");
  const std::string eol = GetParam().line_end;
  const std::string csv = read_all(folder / "chosen.csv");
  // The whole file must match, byte for byte, the table rendered with this platform's line end. A
  // file with "\n" alone fails on Windows, and one with "\r\n" fails on the other two.
  EXPECT_EQ(csv, csv_of("out_p", eol == "\n" ? exporting::LineEnd::lf : exporting::LineEnd::crlf));
  // Two lines: the header and one row with integers for p, q and ifault.
  EXPECT_EQ(csv.substr(0, csv.find(eol)), "p_Value,UserDefAUC,p,q,ifault");
  // Skips the header and its line end, which is one character long or, on Windows, two.
  const std::string row = csv.substr(csv.find(eol) + eol.size());
  // The distance from the match to the end must equal the length of the text sought, so the row
  // ends there and no second row follows. With "\n" that text, \",15,35,0\" and the line end, is 9
  // characters long; with "\r\n" it is 10.
  EXPECT_EQ(row.size() - row.find(",15,35,0" + eol), std::string(",15,35,0" + eol).size()) << row;
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The platform's name becomes the suffix of the test's name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Platforms, ExportDialogs, ::testing::ValuesIn(platform_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Without results.

struct EntryCase {
  // One menu entry and what choosing it must say when there are no results. The pointers refer to
  // string literals and constants, so the cases can be copied and returned freely.
  const char* menu;
  const char* label;
  const char* message;  // the "Help" box's text, or "" for none
};

// Lists 30 entries: seven "Save as" entries in each of two menus, seven direct ones in each of two
// more, and the two zip entries. With nothing to save, a figure dialog or a zip entry explains
// itself, while table entries and direct saves stay silent.
std::vector<EntryCase> every_save_entry() {
  std::vector<EntryCase> out;
  for (const char* menu : {w::submenu1, w::submenu_save_as}) {
    out.push_back({menu, "ROC plot", "No plot to save"});
    out.push_back({menu, "Plot (F₁, H₁)", "No plot to save"});
    for (const char* t : table_names) out.push_back({menu, t, ""});
  }
  // The figure labels differ between the two direct menus, so they are spelled out; the table
  // labels are shared and come from the loop below.
  out.push_back({w::submenu2, "Save ROC plot (.png)", ""});
  out.push_back({w::submenu2, "Save Plot (F₁, H₁) (.png)", ""});
  out.push_back({w::submenu_save, "ROC plot (.png)", ""});
  out.push_back({w::submenu_save, "Plot (F₁, H₁) (.png)", ""});
  for (const char* menu : {w::submenu2, w::submenu_save})
    for (const char* t : {"out_field (.csv)", "out_CL (.csv)", "out_p (.csv)", "out_F1H1 (.csv)", "out_k_F1H1 (.csv)"})
      out.push_back({menu, t, ""});
  out.push_back({w::filemenu, "Save all (.zip)", "No data to save"});
  out.push_back({w::Save_menu, "Save all (.zip)", "No data to save"});
  return out;
}

TEST_F(ExportWindow, BeforeAnyRunOnlyTheFigureDialogsAndTheZipSaySo) {
  // The entries are disabled now: the commands they run are called instead.
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  // Both figures are tried through both figure commands, a table through each table command, and
  // the archive once. An empty message means that no box may appear.
  const Case cases[] = {
      {{"tarvek_save_as_plot", "1"}, "No plot to save"},   {{"tarvek_save_as_plot", "2"}, "No plot to save"},
      {{"tarvek_save_plot", "1"}, ""},                     {{"tarvek_save_plot", "2"}, ""},
      {{"tarvek_save_as_file_csv", "out_p"}, ""},          {{"tarvek_save_csv", "out_field"}, ""},
      {{"tarvek_save_zip"}, "No data to save"},
  };
  // A file written under a relative path would land in `folder`, where the check of its names at
  // the end would find it.
  const WorkingFolder cwd(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    // Cleared for each case so that the count below belongs to this command alone.
    dialogs.boxes.clear();
    tk().call(c.words);
    settle();
    if (*c.message == '\0') {
      EXPECT_TRUE(dialogs.boxes.empty());
    } else {
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].kind, "info");
      EXPECT_EQ(dialogs.boxes[0].title, "Help");
      EXPECT_EQ(dialogs.boxes[0].message, c.message);
    }
  }
  // Nothing to save must be noticed before any question is put to the user: a dialog opened first
  // would be recorded here even if it were then cancelled.
  EXPECT_TRUE(dialogs.save_requests.empty());
  EXPECT_EQ(names_in(folder), std::set<std::string>{"app"});
  EXPECT_TRUE(names_in(app_folder).empty());
}

// A press refused for its inputs still enables the save entries while the results stay null. This
// reaches the empty case through the menus themselves, where the test above calls the commands.
TEST_F(ExportWindow, AfterARefusedFirstPressEveryEnabledEntryFindsNothingToSave) {
  set_entry(w::Positives_entry, "abc");
  press_plot();
  // These assertions pin down the starting point. If the press had given results, the loop below
  // would write files and test something else.
  ASSERT_EQ(app().results.tables, nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  ASSERT_EQ(dialogs.boxes[0].title, "Input Error");
  dialogs.boxes.clear();

  // As in the previous test, this makes files written under relative paths show up in `folder`.
  const WorkingFolder cwd(folder);
  for (const EntryCase& c : every_save_entry()) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.label);
    dialogs.boxes.clear();
    invoke(c.menu, c.label);
    if (*c.message == '\0') {
      EXPECT_TRUE(dialogs.boxes.empty());
    } else {
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].title, "Help");
      EXPECT_EQ(dialogs.boxes[0].message, c.message);
    }
  }
  EXPECT_TRUE(dialogs.save_requests.empty());
  EXPECT_EQ(names_in(folder), std::set<std::string>{"app"});
  EXPECT_TRUE(names_in(app_folder).empty());
}

// A first run whose drawing failed leaves both pages blank and nothing to save.
TEST_F(ExportWindow, AFailedFirstDrawingLeavesNothingToSave) {
  // Every drawing now throws, whichever figure is asked for. The worker must be replaced before
  // the press, since the press is what starts the drawing.
  app().render_worker = std::make_unique<figure::RenderWorker>(
      [](const figure::Figure&, const figure::Layout&) -> figure::RenderedFigure { throw std::runtime_error("no"); });
  press_plot();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].title, "Drawing Error");
  dialogs.boxes.clear();
  // An image of width 0 is a page that has never been drawn.
  for (const app::FigurePage& v : app().figure_pages) EXPECT_EQ(app().tk.call({"image", "width", v.image}), "0");
  invoke(w::submenu1, "ROC plot");
  invoke(w::submenu2, "Save Plot (F₁, H₁) (.png)");
  invoke(w::filemenu, "Save all (.zip)");
  // Three entries were chosen but two boxes are expected, because the direct save in the middle
  // stays silent. Box 1 therefore belongs to the zip entry.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].message, "No plot to save");
  EXPECT_EQ(dialogs.boxes[1].message, "No data to save");
  EXPECT_TRUE(dialogs.save_requests.empty());
  invoke(w::submenu2, "out_p (.csv)");
  EXPECT_TRUE(names_in(app_folder).empty()) << "the failed run's tables were never published";
}

// ---------------------------------------------------------------------------
// Direct saves.

const std::set<std::string> seven_files{std::string(roc_name) + ".png", std::string(f1h1_name) + ".png",
                                        "out_field.csv", "out_CL.csv", "out_p.csv", "out_F1H1.csv",
                                        "out_k_F1H1.csv"};

// A program path and the folder its direct saves must reach. On macOS that is "apps", which holds
// the .app bundle, three levels above the folder with the program in it.
struct DirectCase {
  Platform os;
  const char* name;
  const char* program;  // below the temporary folder; its folder is where the files go
  const char* target;   // that folder, below the temporary folder
};

class DirectSaves : public ExportWindow, public ::testing::WithParamInterface<DirectCase> {
 protected:
  Platform platform() const override { return GetParam().os; }
};

TEST_P(DirectSaves, WriteIntoTheApplicationFolderAndReplaceWithoutAsking) {
  const fs::path target = folder / GetParam().target;
  // The macOS case needs a folder that the set-up doesn't make. In the Linux case the folder is
  // already there, which create_directories accepts.
  fs::create_directories(target);
  // Set before anything is saved, as the direct saves take their folder from this path.
  app().started_as = (folder / GetParam().program).string();
  plot();
  // Two of the seven files already exist with other contents. The comparisons below then show that
  // they were replaced, and the empty request list shows that nothing was asked.
  write_text(target / "out_p.csv", "an earlier file\n");
  write_text(target / (std::string(roc_name) + ".png"), "an earlier figure");

  save_all_directly(w::submenu2, "Save ");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.save_requests.empty());
  EXPECT_EQ(names_in(target), seven_files);  // no temporary file left beside them
  std::map<std::string, std::string> first;
  for (const std::string& name : seven_files) first[name] = read_all(target / name);
  // The default line end "\n" is right for both platforms in this suite.
  for (const char* t : table_names) EXPECT_EQ(first[std::string(t) + ".csv"], csv_of(t)) << t;
  for (int i = 0; i < 2; ++i) {
    const std::string png = first[std::string(i == 0 ? roc_name : f1h1_name) + ".png"];
    // The length is given explicitly so that the comparison covers the full 8-byte PNG signature.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << i;
    EXPECT_EQ(png_size(png), plots::canvas_size(app(), i)) << i;  // the page's width differs by platform
  }

  // The Save menubutton's entries write the same files again.
  for (const std::string& name : seven_files) fs::remove(target / name);
  save_all_directly(w::submenu_save, "");
  EXPECT_EQ(names_in(target), seven_files);
  // Both menus must give identical bytes, pictures included, so nothing that changes between two
  // saves of the same view, such as a time stamp, may enter the files.
  for (const std::string& name : seven_files) EXPECT_EQ(read_all(target / name), first[name]) << name;
  EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Platforms, DirectSaves,
                         ::testing::Values(DirectCase{Platform::linux_os, "Linux", "app/tarvek", "app"},
                                           DirectCase{Platform::macos_os, "macOS",
                                                      "apps/TARVEK.app/Contents/MacOS/TARVEK", "apps"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportWindow, ABareProgramNameSavesIntoTheWorkingFolder) {
  // A name without a folder part gives no application folder, so the working folder takes its
  // place. It is `folder` here and not `app_folder`, which lets the check tell the two apart.
  app().started_as = "tarvek";
  plot();
  const WorkingFolder cwd(folder);
  invoke(w::submenu2, "out_p (.csv)");
  invoke(w::submenu_save, "Plot (F₁, H₁) (.png)");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "out_p.csv", std::string(f1h1_name) + ".png"}));
  EXPECT_EQ(read_all(folder / "out_p.csv"), csv_of("out_p"));
}

// ---------------------------------------------------------------------------
// Figures through their dialog.

TEST_F(ExportWindow, SaveAsWritesEachOfTheNineFormatsAtTheCanvasSize) {
  // Each format is saved once per figure, 18 saves in all. Figure 1 goes through one menu and
  // figure 2 through the other, which covers both menus without saving everything twice.
  plot();
  struct Format {
    const char* extension;
    std::string signature;
  };
  // Raw pixels have no header and TIFF has a branch of its own, so both signatures are empty here.
  // The line feed in the "ps" signature matters: an EPS header goes on with " EPSF-3.0" at that
  // point and would otherwise pass as plain PostScript.
  const Format formats[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"eps", "%!PS-Adobe-3.0 EPSF-3.0"},
      {"jpeg", "\xFF\xD8\xFF"},
      {"pdf", "%PDF-"},
      {"pgf", "\\begin{pgfpicture}"},
      {"ps", "%!PS-Adobe-3.0\n"},
      {"raw", ""},
      {"svg", "<svg"},
      {"tif", ""},
  };
  std::set<std::string> written;
  for (int figure = 0; figure < 2; ++figure) {
    for (const Format& f : formats) {
      // The figure's number and the format are both in the name, so no save overwrites another and
      // the side pictures of the two PGF files stay apart.
      const std::string name = "figure" + std::to_string(figure + 1) + "_" + f.extension;
      const std::string file = name + "." + f.extension;
      SCOPED_TRACE(file);
      // Both menus, both figures.
      save_as(figure == 0 ? w::submenu1 : w::submenu_save_as, figure == 0 ? "ROC plot" : "Plot (F₁, H₁)",
              folder / file);
      ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].message;
      const std::string bytes = read_all(folder / file);
      // Gathers every expected name, for the comparison with the folder's whole contents after the
      // loops.
      written.insert(file);
      const std::string ext = f.extension;
      if (ext == "tif") {
        EXPECT_TRUE(bytes.compare(0, 4, std::string("II*\0", 4)) == 0 || bytes.compare(0, 4, "MM\0*") == 0);
        EXPECT_EQ(tiff_size(bytes), std::make_pair(canvas_width, canvas_height));
      } else if (ext == "raw") {
        // Four bytes per pixel and no header: 695 × 600 × 4 = 1,668,000 bytes. The first factor is
        // a size_t, so the product is computed in that type.
        EXPECT_EQ(bytes.size(), std::size_t{canvas_width} * canvas_height * 4);
        EXPECT_EQ(bytes, shown_rgba(figure)) << "the raw pixels are those on the screen";
      } else {
        EXPECT_EQ(bytes.substr(0, f.signature.size()), f.signature);
      }
      if (ext == "png") {
        EXPECT_EQ(png_size(bytes), std::make_pair(canvas_width, canvas_height));
      }
      if (ext == "svg") {
        // A point is 1/72 inch, so 695 / 100 × 72 = 500.4.
        EXPECT_NE(bytes.find("width=\"500.4pt\""), std::string::npos);  // 695 px at 100 dpi
      }
      if (ext == "pgf") {
        // Pictures go beside the code (the lattice first), each named in it.
        EXPECT_TRUE(fs::exists(folder / (name + "-img0.png")));
        // The number of pictures isn't fixed here. Each one found, such as "figure1_pgf-img0.png",
        // must be named in the PGF code, or LaTeX would never load it, and is then added to the
        // expected files.
        for (const std::string& beside : names_in(folder))
          if (beside.rfind(name + "-img", 0) == 0) {
            EXPECT_NE(bytes.find(beside), std::string::npos) << beside;
            written.insert(beside);
          }
      }
    }
  }
  written.insert("app");
  EXPECT_EQ(names_in(folder), written);  // nothing else, no temporary file
}

TEST_F(ExportWindow, SaveAsWithoutAnExtensionWritesPng) {
  plot();
  // The name has no extension, so ".png" is appended to it; the space must survive.
  save_as(w::submenu_save_as, "ROC plot", folder / "my figure");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "my figure.png"}));
  const std::string png = read_all(folder / "my figure.png");
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  EXPECT_EQ(png_size(png), std::make_pair(canvas_width, canvas_height));
}

TEST_F(ExportWindow, SaveAsWithAnUnknownExtensionListsTheFormatsAndWritesNothing) {
  plot();
  // The file already exists, so the test also shows that a refused format leaves the old contents
  // alone.
  write_text(folder / "figure.xyz", "an earlier file");
  save_as(w::submenu1, "Plot (F₁, H₁)", folder / "figure.xyz");
  const auto errors = save_errors();
  ASSERT_EQ(errors.size(), 1u);
  // The message must give the full path the user chose as well as the formats that would work.
  EXPECT_NE(errors[0].find((folder / "figure.xyz").string()), std::string::npos) << errors[0];
  for (const char* ext : {"png", "eps", "jpeg", "pdf", "pgf", "ps", "raw", "svg", "tif"})
    EXPECT_NE(errors[0].find(ext), std::string::npos) << ext << " in " << errors[0];
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "figure.xyz"}));
  EXPECT_EQ(read_all(folder / "figure.xyz"), "an earlier file");
}

TEST_F(ExportWindow, AFigureSavedAfterAZoomShowsTheZoomedView) {
  plot();
  save_as(w::submenu1, "ROC plot", folder / "home.raw");
  const std::string home = read_all(folder / "home.raw");
  // Fixes the starting point: before the zoom, the saved pixels are already those on the screen.
  EXPECT_EQ(home, shown_rgba(0));

  // Zoom with the toolbar and a drag over the plot area.
  const app::FigurePage& v = app().figure_page(0);
  call({v.toolbar + ".zoom", "invoke"});
  // Turns a point in the plot's own coordinates into whole canvas pixels as text, which is what
  // "event generate" takes. The layout used is the one shown before the zoom, so compute both
  // corners before the drag begins.
  auto at = [&](double x, double y) {
    const figure::Point p = v.layout.transform.to_pixel({x, y});
    return std::pair{std::to_string(static_cast<int>(p.x)), std::to_string(static_cast<int>(p.y))};
  };
  // The drag runs from the upper left corner (0.2, 0.8) to the lower right corner (0.6, 0.4).
  const auto [ax, ay] = at(0.2, 0.8);
  const auto [bx, by] = at(0.6, 0.4);
  // Press, motion and release have to come in this order, as in a drag with a real mouse; settle()
  // afterwards lets the new view be drawn before anything is saved.
  call({"event", "generate", v.canvas, "<ButtonPress-1>", "-x", ax, "-y", ay});
  call({"event", "generate", v.canvas, "<B1-Motion>", "-x", bx, "-y", by});
  call({"event", "generate", v.canvas, "<ButtonRelease-1>", "-x", bx, "-y", by});
  settle();
  // If the drag had not zoomed, the comparisons below would say nothing about zoomed views, so the
  // test stops here.
  ASSERT_FALSE(v.views->at_home());

  save_as(w::submenu1, "ROC plot", folder / "zoomed.raw");
  save_as(w::submenu1, "ROC plot", folder / "zoomed.png");
  const std::string zoomed = read_all(folder / "zoomed.raw");
  // A zoom changes the pixels but not their number, because the canvas keeps its size.
  EXPECT_EQ(zoomed.size(), home.size());
  EXPECT_NE(zoomed, home);
  EXPECT_EQ(zoomed, shown_rgba(0)) << "the saved pixels are those on the screen";
  // PNG loses nothing, so the decoded pixels can be compared with the raw file exactly.
  const figure::Raster png = figure::decode_png(read_all(folder / "zoomed.png"));
  EXPECT_EQ(std::string(png.rgba.begin(), png.rgba.end()), zoomed);
  // The direct save shows the zoom too.
  invoke(w::submenu2, "Save ROC plot (.png)");
  // The dialog and the direct save must produce the same file for the same view, down to the last
  // byte.
  EXPECT_EQ(read_all(app_folder / (std::string(roc_name) + ".png")), read_all(folder / "zoomed.png"));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// ---------------------------------------------------------------------------
// The zip archive.

TEST_F(ExportWindow, SaveAllPacksTheSevenDirectSavesDeflatedAndRemovesItsWorkFolder) {
  plot();
  // These files serve as the reference: further down, each archive entry is compared with the file
  // of the same name in app_folder.
  save_all_directly(w::submenu2, "Save ");
  struct Case {
    const char* menu;
    const char* chosen;
    const char* archive;
  };
  // The archive always ends in ".zip": "results.tar" has its extension replaced and "ab" gets one
  // added. Three of the cases therefore write the same archive, and the later ones must replace
  // it.
  const Case cases[] = {
      {w::filemenu, "results.zip", "results.zip"},
      {w::Save_menu, "results.zip", "results.zip"},  // again: the work folder went
      {w::filemenu, "results.tar", "results.zip"},
      {w::Save_menu, "ab", "ab.zip"},
  };
  std::set<std::string> archives{"app"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    save_as(c.menu, "Save all (.zip)", folder / c.chosen);
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].message;
    archives.insert(c.archive);
    // A set, so the repeated "results.zip" counts once. After the last case the folder holds
    // "app", "results.zip" and "ab.zip".
    EXPECT_EQ(names_in(folder), archives);  // no work folder, no temporary file
    const auto entries = read_zip(folder / c.archive);
    std::set<std::string> names;
    for (const auto& [name, entry] : entries) {
      names.insert(name);
      // Each entry must really be compressed; one that was merely stored would have the right
      // bytes but the wrong method.
      EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << name;
      EXPECT_EQ(entry.bytes, read_all(app_folder / name)) << name;
    }
    EXPECT_EQ(names, seven_files);
  }
}

// A press that fails or is refused changes the accepted values but leaves the
// earlier run on screen and in every save: the names must say what the files
// hold, in the dialogs, the direct saves and the archive alike.
TEST_F(ExportWindow, AfterAFailedOrRefusedPressTheNamesAreThoseOfTheShownRun) {
  struct Case {
    const char* what;
    const char* p;
    const char* q;
    const char* box;
  };
  // The first press is accepted and fails in the calculation; the second is refused because 2.5 is
  // no whole number. The box's title tells the two apart.
  const Case cases[] = {
      {"a run the engine cannot finish", "1", "100000000", "Calculation Error"},
      {"a press refused for its inputs", "2.5", "35", "Input Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plot();  // P = 15, Q = 35, F1 = 0.65, H1 = 0.75
    // All four inputs are changed, so a name made from the new entries could match neither
    // roc_name nor f1h1_name.
    set_entry(w::Positives_entry, c.p);
    set_entry(w::Negatives_entry, c.q);
    set_entry(w::F1_entry, "0.2");
    set_entry(w::H1_entry, "0.9");
    press_plot();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, c.box);
    // The values of the run on screen are kept in their own field, which must still hold 15 after
    // the press that gave no results.
    ASSERT_EQ(app().state.p_old, 15);
    dialogs.boxes.clear();

    // No answer is queued, so both dialogs are cancelled; only the names they proposed matter
    // here.
    invoke(w::submenu1, "ROC plot");
    invoke(w::submenu_save_as, "Plot (F₁, H₁)");
    ASSERT_EQ(dialogs.save_requests.size(), 2u);
    EXPECT_EQ(dialogs.save_requests[0].initial_file, roc_name);
    EXPECT_EQ(dialogs.save_requests[1].initial_file, f1h1_name);

    save_all_directly(w::submenu2, "Save ");
    EXPECT_EQ(names_in(app_folder), seven_files);
    save_as(w::filemenu, "Save all (.zip)", folder / "results.zip");
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].message;
    std::set<std::string> names;
    for (const auto& [name, entry] : read_zip(folder / "results.zip")) names.insert(name);
    EXPECT_EQ(names, seven_files);
    // The table beside the names holds the shown run: P = 15, Q = 35.
    const std::string out_p = read_all(app_folder / "out_p.csv");
    // The file names say P15 and Q35, and the row's last three fields, p, q and ifault, must agree
    // with them.
    EXPECT_NE(out_p.find(",15,35,0\n"), std::string::npos) << out_p;

    // The next run in the window starts afresh.
    dialogs.save_requests.clear();
    // Emptied so that the second case can't pass on files left by the first.
    fs::remove_all(app_folder);
    fs::create_directory(app_folder);
    fs::remove(folder / "results.zip");
    // plot() presses with whatever the entries hold, so the start-up values have to be put back
    // for the next round.
    set_entry(w::Positives_entry, "15");
    set_entry(w::Negatives_entry, "35");
    set_entry(w::F1_entry, "0.65");
    set_entry(w::H1_entry, "0.75");
  }
}

TEST_F(ExportWindow, SaveAllLeavesAnExistingWorkFolderAloneAndSaysWhy) {
  plot();
  // Saving "results.zip" packs its files in a work folder beside it, named with a dot and the
  // archive's stem: ".results". Here that name is already taken by the user.
  fs::create_directory(folder / ".results");
  write_text(folder / ".results" / "mine.txt", "the user's");
  save_as(w::filemenu, "Save all (.zip)", folder / "results.zip");
  const auto errors = save_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find((folder / ".results").string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("already exists"), std::string::npos) << errors[0];
  // No archive was made, and the clean-up that follows other failures did not touch a folder that
  // the save had not created.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", ".results"}));
  EXPECT_EQ(names_in(folder / ".results"), std::set<std::string>{"mine.txt"});
  EXPECT_EQ(read_all(folder / ".results" / "mine.txt"), "the user's");
}

// ---------------------------------------------------------------------------
// Failures.

TEST_F(ExportWindow, EveryFailedSaveNamesTheFileAndTheReasonAndLeavesNothingHalfWritten) {
  plot();
  // A folder under a regular file cannot be written by anyone, root included.
  write_text(folder / "plain", "a regular file");
  // Used as if it were a folder. Anything below it fails with ENOTDIR, which doesn't depend on
  // permissions.
  const fs::path under = folder / "plain";
  const std::string program_under = (under / "tarvek").string();
  const std::string not_a_folder = std::strerror(ENOTDIR);
  struct Case {
    const char* what;
    std::function<void()> save;
    fs::path named;  // the file the message must name
    std::string reason;
  };
  // The lambdas refer to locals of this test and run in the loop below, while those locals still
  // exist. The two direct saves ask no question, so they redirect started_as to reach the blocked
  // path.
  const std::vector<Case> cases{
      {"table through its dialog", [&] { save_as(w::submenu1, "out_p", under / "out_p.csv"); },
       under / "out_p.csv", not_a_folder},
      {"table directly",
       [&] {
         app().started_as = program_under;
         invoke(w::submenu_save, "out_field (.csv)");
       },
       under / "out_field.csv", not_a_folder},
      {"figure through its dialog", [&] { save_as(w::submenu_save_as, "ROC plot", under / "figure.pdf"); },
       under / "figure.pdf", not_a_folder},
      {"figure directly",
       [&] {
         app().started_as = program_under;
         invoke(w::submenu2, "Save Plot (F₁, H₁) (.png)");
       },
       under / (std::string(f1h1_name) + ".png"), not_a_folder},
      {"zip whose work folder cannot be made",
       [&] { save_as(w::filemenu, "Save all (.zip)", under / "results.zip"); }, under / "results.zip",
       not_a_folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.boxes.clear();
    // Two of the cases change this path; resetting it each time keeps them from affecting the next
    // one.
    app().started_as = (app_folder / "tarvek").string();
    c.save();
    const auto errors = save_errors();
    ASSERT_EQ(errors.size(), 1u);
    // The quotes are part of the check: the message must show the whole path between them, not
    // just contain it somewhere.
    EXPECT_NE(errors[0].find("\"" + c.named.string() + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    // Only the test's own two items remain, so neither a temporary file nor a work folder was left
    // behind.
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "plain"}));
    EXPECT_EQ(read_all(under), "a regular file");
    // A save that can't reach its target must not fall back to the application folder.
    EXPECT_TRUE(names_in(app_folder).empty());
  }
}

TEST_F(ExportWindow, AZipFailingPartWayRemovesItsWorkFolderAndKeepsAnEarlierArchive) {
  plot();
  save_as(w::filemenu, "Save all (.zip)", folder / "results.zip");
  ASSERT_TRUE(dialogs.boxes.empty());
  // Kept in memory, since the failing save below is aimed at this very file.
  const std::string earlier = read_all(folder / "results.zip");

  {
    // A disk that fills up part-way: the lattice table is far larger than this.
    testing::FileSizeLimit limit(16 * 1024);
    save_as(w::Save_menu, "Save all (.zip)", folder / "results.zip");
  }
  auto errors = save_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"" + (folder / "results.zip").string() + "\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(std::strerror(EFBIG)), std::string::npos) << errors[0];
  // The work folder existed when the failure came, so the message must also say that it was
  // removed.
  EXPECT_NE(errors[0].find("removed"), std::string::npos) << errors[0];
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "results.zip"}));
  EXPECT_EQ(read_all(folder / "results.zip"), earlier);

  // The archive's own write failing, after every file was packed.
  dialogs.boxes.clear();
  // A folder occupies the archive's own name. Packing in ".taken" can succeed, and the failure
  // comes only when the finished archive is to be put in place, with EISDIR.
  fs::create_directory(folder / "taken.zip");
  save_as(w::filemenu, "Save all (.zip)", folder / "taken.zip");
  errors = save_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"" + (folder / "taken.zip").string() + "\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(std::strerror(EISDIR)), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find((folder / ".taken").string() + "\" has been removed"), std::string::npos)
      << errors[0];
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"app", "results.zip", "taken.zip"}));
  // The folder that stood in the way is still there and still empty.
  EXPECT_TRUE(names_in(folder / "taken.zip").empty());
}

TEST_F(ExportWindow, AFailedDirectSaveKeepsTheEarlierFile) {
  plot();
  // This is the file the save would replace. That it survives shows the new table isn't written
  // straight over it.
  write_text(app_folder / "out_field.csv", "an earlier table\n");
  {
    // The table must be larger than this limit for the write to fail part-way; the braces end the
    // limit before anything is checked.
    testing::FileSizeLimit limit(16 * 1024);
    invoke(w::submenu2, "out_field (.csv)");
  }
  const auto errors = save_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"" + (app_folder / "out_field.csv").string() + "\""), std::string::npos);
  EXPECT_NE(errors[0].find(std::strerror(EFBIG)), std::string::npos) << errors[0];
  // The incomplete new file must be gone too, not lying beside the old one.
  EXPECT_EQ(names_in(app_folder), std::set<std::string>{"out_field.csv"});
  EXPECT_EQ(read_all(app_folder / "out_field.csv"), "an earlier table\n");
}

// ---------------------------------------------------------------------------
// The busy cursor.

// Watches every "tk busy" call through an execution trace on Tk's "tk" command.
class BusyProbe {
 public:
  struct Seen {
    std::string call;         // "hold" or "forget"
    std::string status;       // "tk busy status ." at that moment
    bool target_exists;       // whether the save's file was there yet
    std::size_t boxes_shown;  // message boxes shown so far
    std::int64_t p;           // the accepted P
  };

  // `target` is a function so that the path can be worked out at each call. `app` and `dialogs`
  // are captured by reference and have to outlive the probe.
  BusyProbe(app::App& app, testing::FakeDialogs& dialogs, std::function<fs::path()> target) : app_(app) {
    const std::string probe = app.command(
        "tarvek_test_busy_probe",
        [this, &app, &dialogs, target](const tk::Args& a) {
          // Tcl passes an enter trace two words, the full command line and "enter", hence the
          // limits of 2 and 2 below. Other "tk" commands are let through unrecorded. The status
          // query made here doesn't set off the trace again, because Tcl disables traces on a
          // command while one of its trace handlers is running.
          const std::string& words = a.at(0);
          if (words.rfind("tk busy hold", 0) != 0 && words.rfind("tk busy forget", 0) != 0) return;
          seen.push_back({words.rfind("tk busy hold", 0) == 0 ? "hold" : "forget",
                          app.tk.call({"tk", "busy", "status", w::root}), fs::exists(target()),
                          dialogs.boxes.size(), app.state.p.value_or(0)});
          // Called after the record is stored, so back() is the entry just made, and still before
          // Tk carries out the hold. An empty function is skipped.
          if (on_hold && seen.back().call == "hold") on_hold();
        },
        2, 2);
    app.tk.call({"trace", "add", "execution", "tk", "enter", probe});
  }
  // Without this the trace would go on calling a lambda whose `this` no longer exists.
  ~BusyProbe() { app_.tk.try_call({"trace", "remove", "execution", "tk", "enter", "tarvek_test_busy_probe"}); }
  BusyProbe(const BusyProbe&) = delete;
  BusyProbe& operator=(const BusyProbe&) = delete;

  std::vector<Seen> seen;
  std::function<void()> on_hold;

 private:
  app::App& app_;
};

TEST_F(ExportWindow, TheBusyCursorIsHeldWhileSavingAndReleasedBeforeAnyMessage) {
  plot();
  write_text(folder / "plain", "a regular file");
  struct Case {
    const char* what;
    std::function<void()> save;
    fs::path target;
    bool fails;
  };
  // Each case has a target of its own that doesn't exist yet; otherwise the check that the file is
  // absent at the hold would fail. The last two aim below a regular file, where exists() simply
  // gives false.
  const std::vector<Case> cases{
      {"table directly", [&] { invoke(w::submenu2, "out_field (.csv)"); }, app_folder / "out_field.csv", false},
      {"figure through its dialog", [&] { save_as(w::submenu1, "ROC plot", folder / "figure.svg"); },
       folder / "figure.svg", false},
      {"zip", [&] { save_as(w::Save_menu, "Save all (.zip)", folder / "all.zip"); }, folder / "all.zip", false},
      {"failing table", [&] { save_as(w::submenu_save_as, "out_CL", folder / "plain" / "out_CL.csv"); },
       folder / "plain" / "out_CL.csv", true},
      {"failing zip", [&] { save_as(w::filemenu, "Save all (.zip)", folder / "plain" / "all.zip"); },
       folder / "plain" / "all.zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.boxes.clear();
    // A new probe per case starts with an empty list, so positions 0 and 1 are this save's hold
    // and release.
    BusyProbe probe(app(), dialogs, [&c] { return c.target; });
    c.save();
    // Exactly one hold and one release, also for a save that fails: a missing release would leave
    // the window blocked.
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_EQ(probe.seen[0].call, "hold");
    EXPECT_EQ(probe.seen[0].status, "0");
    EXPECT_FALSE(probe.seen[0].target_exists) << "held before the file is written";
    EXPECT_EQ(probe.seen[1].call, "forget");
    EXPECT_EQ(probe.seen[1].status, "1");
    EXPECT_EQ(probe.seen[1].target_exists, !c.fails) << "released once the file is complete";
    // A box shown earlier would ask the user to answer while the window still refuses input.
    EXPECT_EQ(probe.seen[1].boxes_shown, 0u) << "no message while the cursor is busy";
    EXPECT_EQ(call({"tk", "busy", "status", w::root}), "0");
    EXPECT_EQ(dialogs.boxes.size(), c.fails ? 1u : 0u);
  }
  // ".all" would be the work folder of "all.zip", so the successful archive also cleaned up after
  // itself.
  EXPECT_FALSE(fs::exists(folder / ".all"));
}

TEST_F(ExportWindow, APlotPressMadeDuringASaveWaitsUntilTheSaveEnds) {
  plot();
  // Keeps the first run's tables for comparison, to tell whether a new run has replaced them.
  const auto results = app().results.tables;
  BusyProbe probe(app(), dialogs, [this] { return folder / "all.zip"; });
  // Once the save has begun, the user types a new P and presses Plot.
  probe.on_hold = [this] {
    set_entry(w::Positives_entry, "16");
    // With "-when tail" the press goes to the end of the event queue instead of being handled at
    // once, as if the user had clicked during the save.
    call({"event", "generate", w::Plot_button, "<ButtonPress-1>", "-when", "tail"});
  };
  // save_as() isn't used here because it ends in settle(), which would let the waiting press run
  // before the checks that it hasn't.
  dialogs.save_answers.push_back((folder / "all.zip").string());
  const auto index = menu_entry(app(), w::filemenu, "Save all (.zip)");
  call({w::filemenu, "invoke", std::to_string(*index)});
  ASSERT_EQ(probe.seen.size(), 2u);
  // The accepted P is read at the moment of release; 16 here would mean that the queued press was
  // handled during the save.
  EXPECT_EQ(probe.seen[1].p, 15) << "the press ran inside the save";
  EXPECT_TRUE(app().results.tables == results);
  // The archive carries the name for P = 15, although the entry already says 16.
  EXPECT_TRUE(read_zip(folder / "all.zip").count(std::string(roc_name) + ".png"));
  settle();  // now the press runs
  EXPECT_EQ(app().state.p, 16);
  EXPECT_TRUE(app().results.tables != results);
}

// A message from another thread to the GUI thread, served by its event loop:
// whether the window was busy when it came.
struct WindowProbe {
  // Tcl handles the block through a Tcl_Event pointer, so the header has to sit at its very start.
  Tcl_Event header;  // first, as Tcl wants
};
// Set on the GUI thread before the sender starts, and read on the GUI thread by the handler.
app::App* probed_app = nullptr;
// Atomic because the handler writes it on the GUI thread while the sender polls it from its own.
std::atomic<int> probe_answer{0};  // 0 waiting, 1 served while idle, 2 served while busy

// Runs on the GUI thread, where the interpreter may be called. Returning 1 tells Tcl that the
// event is done, so it is taken off the queue and freed; 0 would leave it waiting to be served
// again.
int serve_window_probe(Tcl_Event*, int) {
  probe_answer = probed_app->tk.call({"tk", "busy", "status", w::root}) == "1" ? 2 : 1;
  return 1;
}

// A figure of many points saved as a vector file takes a while: the window
// serves its events meanwhile, under the busy cursor. A message sent once the
// busy window has served one must be served while it is still busy.
TEST_F(ExportWindow, AFigureIsSavedWhileTheBusyWindowServesItsEvents) {
  {
    // 200,000 points make the vector file slow enough to write for messages to arrive meanwhile.
    // The fixed seed gives the same points on each run with the same library, and the braces close
    // the file before the plot reads it.
    std::ofstream data(folder / "scribble.csv");
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 200'000; ++k) data << u(rng) << ',' << u(rng) << '\n';
  }
  set_entry(w::file_entry, (folder / "scribble.csv").string());
  plot();
  probed_app = &app();
  // Taken here because the sender would get its own id if it asked for the current thread.
  const Tcl_ThreadId gui = Tcl_GetCurrentThread();
  std::vector<int> answers;
  std::thread sender([&] {
    // Sends one message at a time and stops after two recorded answers, after a first one that
    // isn't "busy", or after 50 messages. The sender may start before the save does, so idle
    // answers before the first busy one are not recorded.
    for (int sent = 0; sent < 50 && (answers.empty() || answers.back() == 2) && answers.size() < 2; ++sent) {
      probe_answer = 0;
      // Tcl frees a served event itself, so the memory has to come from Tcl_Alloc and isn't
      // released here.
      auto* probe = static_cast<WindowProbe*>(static_cast<void*>(Tcl_Alloc(sizeof(WindowProbe))));
      probe->header.proc = serve_window_probe;
      probe->header.nextPtr = nullptr;
      Tcl_ThreadQueueEvent(gui, &probe->header, TCL_QUEUE_TAIL);
      // Queueing alone doesn't wake a GUI thread that is asleep in its event loop; the alert does.
      Tcl_ThreadAlert(gui);
      // Waits at most 4000 × 5 ms = 20 seconds, so a window that never answers makes the test fail
      // instead of hanging it.
      for (int k = 0; k < 4000 && probe_answer == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Idle, busy, busy is recorded as {2, 2}. Idle, busy, idle gives {2, 1}: the second message
      // had to wait until the save was over.
      if (probe_answer == 2 || (probe_answer == 1 && !answers.empty())) answers.push_back(probe_answer);
    }
  });
  save_as(w::submenu1, "ROC plot", folder / "scribble.pdf");
  // Serves a message that may still be queued, so the sender doesn't wait out its full time before
  // the join.
  settle();
  // Only the sender writes `answers`; joining it first makes reading them below free of a race.
  sender.join();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(read_all(folder / "scribble.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(answers, (std::vector<int>{2, 2})) << "the window left its events waiting during the save";
}

}  // namespace
}  // namespace tarvek::commands
