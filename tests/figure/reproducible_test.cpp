// Reproducible files: the same figure saved twice in one process, with other
// figures saved in between, gives the same bytes in every format once a
// source date is set; without one only the dated formats (PDF, PostScript,
// EPS) differ. Also the pieces: SVG ids, the PostScript date line, the
// source date's reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "figure/document_dates.h"
#include "figure/save.h"
#include "figure/svg_ids.h"
#include "files/source_date.h"
#include "sample_figure.h"
#include "support/source_date_env.h"

namespace tarvek::figure {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Figure small(int n) {
  Figure f = sample::roc_like(n, true);
  f.width_in = 2.0;
  f.height_in = 2.0;
  return f;
}

using SourceDate = testing::SourceDateEnv;

class Reproducible : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarvek-reproducible-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The bytes of `ext` for the same figure saved before and after other
  // figures of every vector kind: two saves apart in the process's counters.
  std::pair<std::string, std::string> saved_twice(const std::string& ext) {
    const fs::path file = dir_ / ("figure." + ext);  // one name: a PGF file names its images after it
    save(small(20), file);
    const std::string first = read_all(file);
    for (const char* other : {"svg", "pdf", "ps", "eps"}) save(small(7), dir_ / (std::string("other.") + other));
    save(small(20), file);
    return {first, read_all(file)};
  }

  fs::path dir_;
};

TEST_F(Reproducible, EveryFormatIsTheSameBytesWithASourceDate) {
  const SourceDate date("1700000000");
  for (const char* ext : {"png", "jpeg", "tif", "raw", "pgf", "svg", "pdf", "ps", "eps"}) {
    SCOPED_TRACE(ext);
    const auto [first, second] = saved_twice(ext);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
  }
  EXPECT_NE(read_all(dir_ / "figure.pdf").find("/CreationDate (20231114221320Z)"), std::string::npos);
  for (const char* ext : {"ps", "eps"})
    EXPECT_NE(read_all(dir_ / (std::string("figure.") + ext)).find("\n%%CreationDate: Tue Nov 14 22:13:20 2023\n"),
              std::string::npos)
        << ext;
}

// Without a source date the SVG ids still restart for every file.
TEST_F(Reproducible, SvgIdsRestartForEveryFile) {
  const SourceDate date(nullptr);
  const auto [first, second] = saved_twice("svg");
  EXPECT_TRUE(first == second);
  EXPECT_NE(first.find("id=\"surface1\""), std::string::npos);
  EXPECT_NE(first.find("xlink:href=\"#image1\""), std::string::npos);
}

TEST(SvgIds, RenamedWithEveryReferenceAndNothingElse) {
  const std::string in =
      "<svg><defs><clipPath id=\"clip7\"/><image id=\"image107\"/><g id=\"glyph0-1\"/></defs>"
      "<g id=\"surface103\" clip-path=\"url(#clip7)\"><use xlink:href=\"#image107\"/><use xlink:href=\"#glyph0-1\"/>"
      "<image id=\"image110\"/><use href=\"#image110\"/><rect fill=\"#ff0000\" data-id=\"image107\"/>"
      "<use xlink:href=\"#image1070\"/></g></svg>";
  EXPECT_EQ(renumber_svg_ids(in),
            "<svg><defs><clipPath id=\"clip1\"/><image id=\"image1\"/><g id=\"glyph0-1\"/></defs>"
            "<g id=\"surface1\" clip-path=\"url(#clip1)\"><use xlink:href=\"#image1\"/><use xlink:href=\"#glyph0-1\"/>"
            "<image id=\"image2\"/><use href=\"#image2\"/><rect fill=\"#ff0000\" data-id=\"image107\"/>"
            "<use xlink:href=\"#image1070\"/></g></svg>");
  EXPECT_EQ(renumber_svg_ids("<svg/>"), "<svg/>");
}

TEST(DocumentDates, PostScriptDateLineAndPdfDate) {
  EXPECT_EQ(ps_date(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(ps_date(files::last_source_date), "Fri Dec 31 23:59:59 9999");
  EXPECT_EQ(pdf_metadata_date(1700000000), "2023-11-14T22:13:20Z");
  std::string ps = "%!PS-Adobe-3.0\n%%Creator: cairo\n%%CreationDate: Wed Dec 16 11:14:22 2026\n%%Pages: 1\n"
                   "%%EndComments\n%%CreationDate: in the body\n";
  set_ps_creation_date(ps, 0);
  EXPECT_EQ(ps, "%!PS-Adobe-3.0\n%%Creator: cairo\n%%CreationDate: Thu Jan  1 00:00:00 1970\n%%Pages: 1\n"
                "%%EndComments\n%%CreationDate: in the body\n");
  std::string without = "%!PS-Adobe-3.0\n%%EndComments\n%%CreationDate: x\n";
  set_ps_creation_date(without, 0);
  EXPECT_EQ(without, "%!PS-Adobe-3.0\n%%EndComments\n%%CreationDate: x\n");
}

TEST(SourceDateReading, DigitsOnlyWithinTheYear9999) {
  EXPECT_EQ(files::parse_source_date("0"), std::time_t{0});
  EXPECT_EQ(files::parse_source_date("1700000000"), std::time_t{1700000000});
  EXPECT_EQ(files::parse_source_date("253402300799"), files::last_source_date);
  for (const char* bad : {"", " 1", "1 ", "-1", "+1", "1e9", "0x10", "1.0", "253402300800", "99999999999999999999"})
    EXPECT_FALSE(files::parse_source_date(bad)) << bad;
}

}  // namespace
}  // namespace tarvek::figure
