/*
 * Checks what save() leaves on disk for each file format and what it reports when it cannot write.
 * Each test gets a fresh temporary folder from the SaveTest fixture, saves a small sample figure
 * into it, then reads the bytes back and lists the folder, so that a forgotten temporary or image
 * shows up as an extra name. The failure tests provoke errors with missing folders, folders that
 * occupy the target name, and allocations made to fail one by one. That last test arms and disarms
 * a process-wide style of failure hook around each save, so its own checks must run disarmed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "figure/image_codecs.h"
#include "figure/save.h"
#include "sample_figure.h"

namespace tarvek::figure {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error; where the difference
// matters, the caller checks that the file exists.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks one level deep and lists folders and hidden files too. The set removes the dependence on
// the order in which the system returns entries.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A small figure (200 x 200 pixels) with every kind of artist.
Figure small_figure() {
  Figure f = sample::roc_like(20, true);
  f.width_in = 2.0;
  f.height_in = 2.0;
  return f;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters in place, so it needs a writable
    // string, and tmpl holds the real folder name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "tarvek-figure-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SaveTest, EachFormatStartsWithItsSignature) {
  struct Case {
    const char* file;
    // A std::string rather than a char pointer, because the TIFF signature ends in a zero byte:
    // the explicit length 4 keeps it, where a C string would stop at three.
    std::string signature;
  };
  const Case cases[] = {
      {"f.png", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"f.eps", "%!PS-Adobe-3.0 EPSF-3.0"},
      {"f.jpeg", "\xFF\xD8\xFF"},
      {"f.jpg", "\xFF\xD8\xFF"},
      {"f.pdf", "%PDF-"},
      {"f.pgf", "\\begin{pgfpicture}"},
      {"f.ps", "%!PS-Adobe-3.0\n"},
      {"f.svg", "<svg"},
      {"f.tif", std::string("II*\0", 4)},
      {"f.tiff", std::string("II*\0", 4)},
      {"upper case.PNG", std::string("\x89PNG", 4)},
      {"mixed.Pdf", "%PDF-"},
  };
  for (const Case& c : cases) {
    save(small_figure(), dir_ / c.file);
    const std::string bytes = read_all(dir_ / c.file);
    // A file shorter than its signature yields a shorter substring, so it fails the comparison
    // instead of throwing.
    EXPECT_EQ(bytes.substr(0, c.signature.size()), c.signature) << c.file;
  }
  EXPECT_EQ(read_all(dir_ / "f.ps").find("EPSF"), std::string::npos) << "plain PostScript is not EPS";
}

TEST_F(SaveTest, RawRgbaHoldsEveryPixelOfTheFigure) {
  for (const char* name : {"f.raw", "f.rgba"}) {
    save(small_figure(), dir_ / name);
    // 2 in at 100 dpi is 200 pixels a side, with four bytes each: 160000 bytes and no room for a
    // header.
    EXPECT_EQ(fs::file_size(dir_ / name), 200u * 200u * 4u) << name;
  }
  // Same pixels as the screen path.
  const Raster screen = render_rgba(small_figure(), 200, 200);
  EXPECT_EQ(read_all(dir_ / "f.raw"), std::string(screen.rgba.begin(), screen.rgba.end()));
}

TEST_F(SaveTest, PngHasTheFigureSizeAtItsDpi) {
  Figure f = small_figure();
  // Unequal sides, so that swapped width and height would show: 3.0 * 100 = 300 and 1.5 * 100 =
  // 150.
  f.width_in = 3.0;
  f.height_in = 1.5;
  save(f, dir_ / "f.png");
  const Raster back = decode_png(read_all(dir_ / "f.png"));
  EXPECT_EQ(back.width, 300);
  EXPECT_EQ(back.height, 150);
}

TEST_F(SaveTest, PathWithoutExtensionBecomesPng) {
  EXPECT_EQ(save(small_figure(), dir_ / "ROC_curve_P15_Q35"),
            std::vector<fs::path>{dir_ / "ROC_curve_P15_Q35.png"});
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"ROC_curve_P15_Q35.png"});
  // Starts at 1 to step over the 0x89 byte that precedes the letters in a PNG signature.
  EXPECT_EQ(read_all(dir_ / "ROC_curve_P15_Q35.png").substr(1, 3), "PNG");
  EXPECT_EQ(save_target("a/b"), fs::path("a/b.png"));
  EXPECT_EQ(save_target("a/b.svg"), fs::path("a/b.svg"));
}

TEST_F(SaveTest, PgfIncludesItsImagesWrittenBesideIt) {
  const std::vector<fs::path> written = save(small_figure(), dir_ / "fig.pgf");
  const std::string pgf = read_all(dir_ / "fig.pgf");
  const std::set<std::string> names = names_in(dir_);
  // The save names every file it wrote, the target first.
  ASSERT_EQ(written.size(), names.size());
  EXPECT_EQ(written.front(), dir_ / "fig.pgf");
  for (const fs::path& f : written) EXPECT_TRUE(names.count(f.filename().string())) << f;
  ASSERT_GT(names.size(), 1u) << "the square field and the colour bar are images";
  for (const std::string& name : names) {
    if (name == "fig.pgf") continue;
    // rfind with start 0 can match only at the beginning, so this tests for the prefix.
    EXPECT_EQ(name.rfind("fig-img", 0), 0u) << name;
    // The name stands alone between the braces, with no folder before it, so the picture and its
    // images can be moved together.
    EXPECT_NE(pgf.find("{" + name + "}"), std::string::npos) << name << " is not included";
    EXPECT_EQ(read_all(dir_ / name).substr(1, 3), "PNG") << name;
  }
  EXPECT_NE(pgf.find("\\end{pgfpicture}"), std::string::npos);
  EXPECT_NE(pgf.find("k-ellipses"), std::string::npos) << "texts stay text";
  // TeX folds a run of plain spaces into one; a backslash before each keeps all eight.
  EXPECT_NE(pgf.find("10\\%\\ \\ \\ \\ \\ \\ \\ \\ "), std::string::npos)
      << "the eight spaces after 10% survive TeX";
}

TEST_F(SaveTest, VectorFormatsKeepTheFieldOneCrispImage) {
  save(small_figure(), dir_ / "f.svg");
  const std::string svg = read_all(dir_ / "f.svg");
  std::size_t images = 0, pixelated = 0;
  // Searching again from p + 1 moves past the tag just counted; without it the loop would find the
  // same one for ever.
  for (auto p = svg.find("<image"); p != std::string::npos; p = svg.find("<image", p + 1)) {
    ++images;
    // The attribute has to appear within 200 characters of the tag's start, so a later image's
    // attribute is less likely to be counted for this one.
    if (svg.substr(p, 200).find("image-rendering:pixelated") != std::string::npos) ++pixelated;
  }
  // Field (plus strips for the last column, row and corner) and colour bar.
  EXPECT_GE(images, 2u);
  // Five is one field image, three strips and the colour bar. One image per square would give 441
  // for this lattice.
  EXPECT_LE(images, 5u);
  EXPECT_EQ(pixelated, images);

  save(small_figure(), dir_ / "f.pdf");
  EXPECT_NE(read_all(dir_ / "f.pdf").find("/Interpolate false"), std::string::npos);
}

TEST_F(SaveTest, UnknownExtensionWritesNothingAndNamesTheFormats) {
  try {
    save(small_figure(), dir_ / "f.bmp");
    FAIL() << "no error";
  } catch (const SaveError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("f.bmp"), std::string::npos) << what;
    for (const char* ext : {"eps", "jpeg", "jpg", "pdf", "pgf", "png", "ps", "raw", "rgba", "svg", "tif", "tiff"})
      EXPECT_NE(what.find(ext), std::string::npos) << ext << " missing in: " << what;
  }
  // A trailing dot is not the same as no extension at all, which would become .png.
  EXPECT_THROW(save(small_figure(), dir_ / "f."), SaveError) << "an empty extension is unknown";
  EXPECT_THROW(save(small_figure(), dir_ / ""), SaveError) << "a folder is no file name";
  EXPECT_TRUE(names_in(dir_).empty());
}

TEST_F(SaveTest, FailedWriteGivesTheSystemsReasonAndLeavesNoFile) {
  try {
    // save() does not create the missing folder, so the system's reason is ENOENT and the message
    // carries the full path.
    save(small_figure(), dir_ / "missing" / "f.png");
    FAIL() << "no error";
  } catch (const SaveError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find((dir_ / "missing" / "f.png").string()), std::string::npos) << what;
    EXPECT_NE(what.find(std::strerror(ENOENT)), std::string::npos) << what;
  }
  EXPECT_TRUE(names_in(dir_).empty());

  // The target name is taken by a folder: the rename fails, the temporary goes.
  fs::create_directory(dir_ / "taken.pdf");
  // A file cannot be renamed over a folder, which gives EISDIR. This happens after the contents
  // were written, so cleaning up the temporary is part of what is tested.
  try {
    save(small_figure(), dir_ / "taken.pdf");
    FAIL() << "no error";
  } catch (const SaveError& e) {
    EXPECT_NE(std::string(e.what()).find(std::strerror(EISDIR)), std::string::npos) << e.what();
  }
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"taken.pdf"});
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.pdf"));

  // PGF: a failure on the picture must not leave its images behind.
  fs::create_directory(dir_ / "pic.pgf");
  EXPECT_THROW(save(small_figure(), dir_ / "pic.pgf"), SaveError);
  EXPECT_EQ(names_in(dir_), (std::set<std::string>{"pic.pgf", "taken.pdf"}));
}

// A re-save whose picture cannot take its name keeps the earlier save
// whole: its picture still finds every image it names, with the old bytes.
TEST_F(SaveTest, FailedPgfResaveKeepsTheEarlierImages) {
  save(small_figure(), dir_ / "pic.pgf");
  std::map<std::string, std::string> earlier;
  for (const std::string& name : names_in(dir_)) earlier[name] = read_all(dir_ / name);
  ASSERT_GT(earlier.size(), 1u);

  // The earlier picture steps aside for a folder, so the new one cannot be renamed.
  fs::rename(dir_ / "pic.pgf", dir_ / "stash");
  fs::create_directory(dir_ / "pic.pgf");
  // Another lattice and another width, so that images of the failed save would differ in bytes
  // from the earlier ones if they had replaced them.
  Figure other = sample::roc_like(7, true);
  other.width_in = 3.0;
  EXPECT_THROW(save(other, dir_ / "pic.pgf"), SaveError);
  // With the blocking folder gone and the first picture back under its name, the folder must look
  // as it did after the first save.
  fs::remove(dir_ / "pic.pgf");
  fs::rename(dir_ / "stash", dir_ / "pic.pgf");

  std::set<std::string> earlier_names;
  for (const auto& [name, bytes] : earlier) earlier_names.insert(name);
  EXPECT_EQ(names_in(dir_), earlier_names);
  // The existence check comes first because read_all gives an empty string for a missing file.
  for (const auto& [name, bytes] : earlier)
    EXPECT_TRUE(fs::exists(dir_ / name) && read_all(dir_ / name) == bytes) << name << " is not the earlier one";
}

TEST_F(SaveTest, ReplacesAnExistingFileWhole) {
  {
    // A million bytes is longer than the 160000 to come, so writing over the old file without
    // cutting it would leave a tail. The inner block closes the stream before the save.
    std::ofstream junk(dir_ / "f.raw", std::ios::binary);
    junk << std::string(1'000'000, 'x');
  }
  save(small_figure(), dir_ / "f.raw");
  EXPECT_EQ(fs::file_size(dir_ / "f.raw"), 200u * 200u * 4u);
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"f.raw"});
}

TEST_F(SaveTest, FilesGetTheModeOfAPlainCreate) {
  // The umask belongs to the whole process, so the old one is put back right after the save.
  const mode_t old = ::umask(022);
  save(small_figure(), dir_ / "f.png");
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "f.png").c_str(), &st), 0);
  // A plain create asks for 0666, and 0666 without the bits of 022 is 0644. A temporary left at
  // owner-only 0600 would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Every allocation a save makes fails in turn, those inside the image
// libraries' write callbacks (PNG, TIFF, the cairo streams) included: each
// failure reaches the caller as a SaveError naming the file and the lack of
// memory, and leaves no file behind.
TEST_F(SaveTest, RunningOutOfMemoryAnywhereGivesSaveErrorAndNoFile) {
  // A lean figure (one tick label, no legend or colour bar, short curves)
  // keeps the count of allocations, and so of saves, small.
  Figure f = sample::roc_like(2, true);
  f.width_in = 1.0;
  f.height_in = 1.0;
  PlotArea& pa = f.plot;
  pa.x.major.positions = {1.0};
  pa.y.major.positions = {};
  pa.x.minor.positions.clear();
  pa.y.minor.positions.clear();
  pa.title.text.clear();
  pa.x.label.clear();
  pa.y.label.clear();
  pa.legend.reset();
  f.color_bar.reset();
  for (Artist& a : pa.artists) {
    if (auto* line = std::get_if<Polyline>(&a)) {
      line->x.resize(std::min<std::size_t>(line->x.size(), 4));
      // x and y must stay the same length: the data line goes from six points to four in both.
      line->y.resize(line->x.size());
    }
  }
  struct Case {
    const char* name;
    const char* from_callback;  // the message when the encoder's write callback failed
  };
  const Case cases[] = {
      {"f.png", "PNG encoding failed: not enough memory"},
      {"f.tif", "TIFF encoding failed: not enough memory"},
      {"f.jpg", nullptr}, {"f.pdf", nullptr}, {"f.svg", nullptr},
      {"f.eps", nullptr}, {"f.pgf", nullptr}, {"f.raw", nullptr},
  };
  for (const Case& row : cases) {
    const fs::path target = dir_ / row.name;
    save(f, target);  // first-use caches fill here, so the counts below repeat
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    // With -1 no allocation is picked to fail: this save runs through and only counts, which gives
    // the bound for the loop below.
    testing::arm_allocation_failure(-1);
    save(f, target);
    const long total = testing::disarm_allocation_failure().allocations;
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    ASSERT_GT(total, 0) << row.name;
    int failures = 0;
    bool callback_failed = false;
    // Allocation n is the one that fails, counted from 0, so n = 0 to total - 1 covers each one
    // counted above.
    for (long n = 0; n < total; ++n) {
      testing::arm_allocation_failure(n);
      // Disarmed first thing on every way out: the checks allocate too.
      testing::AllocationCount count;
      std::string what;
      try {
        save(f, target);
        count = testing::disarm_allocation_failure();
      } catch (const SaveError& e) {
        count = testing::disarm_allocation_failure();
        what = e.what();
      } catch (...) {
        testing::disarm_allocation_failure();
        ADD_FAILURE() << row.name << ": allocation " << n << " escaped save() as another exception";
        return;
      }
      // An empty message means save() returned normally. That is allowed only if the chosen
      // allocation was never reached; the file it wrote is removed so the next round starts empty.
      if (what.empty()) {
        EXPECT_FALSE(count.failed) << row.name << ": allocation " << n << " failed, yet save() reported success";
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        continue;
      }
      ++failures;
      if (row.from_callback != nullptr && what.find(row.from_callback) != std::string::npos)
        callback_failed = true;
      EXPECT_NE(what.find(target.string()), std::string::npos) << what;
      EXPECT_NE(what.find("not enough memory"), std::string::npos) << row.name << " at " << n << ": " << what;
      EXPECT_TRUE(names_in(dir_).empty()) << row.name << ": a file stayed after allocation " << n << " failed";
      // Stops at the first bad allocation, since the following ones would probably repeat the same
      // report many times.
      if (::testing::Test::HasFailure()) return;
    }
    // Guards against a loop that passes without a single allocation having failed.
    EXPECT_GT(failures, 0) << row.name;
    if (row.from_callback != nullptr) {
      EXPECT_TRUE(callback_failed) << row.name << ": the write callback never failed";
    }
  }
}

}  // namespace
}  // namespace tarvek::figure
