/*
 * Renders small figures at 200 by 200 pixels and checks them against PNGs in the test data
 * directory. One figure is assembled by hand and the other is the shared sample shrunk to the same
 * size. Each test passes its render to one comparing function, which either rewrites the stored
 * file or decodes it and compares the sizes, then every channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "figure/image_codecs.h"
#include "figure/raster.h"
#include "sample_figure.h"

// Golden images: small renders compared with stored PNGs, a few levels of
// tolerance per channel for antialiasing. Set TARVEK_UPDATE_GOLDENS=1 to
// rewrite them after a deliberate change, and look at them before committing.

namespace tarvek::figure {
namespace {

namespace fs = std::filesystem;

Figure frame_figure() {
  Figure f;
  f.width_in = 2.0;
  f.height_in = 2.0;
  PlotArea& pa = f.plot;
  pa.x.limits = {-1.0, 3.0};
  pa.y.limits = {0.0, 10.0};
  pa.x.major.positions = {-1, 0, 1, 2, 3};
  pa.y.major.positions = {0, 5, 10};
  pa.y.minor.positions = {2.5, 7.5};
  pa.x.major.grid = true;
  pa.y.minor.grid = true;
  pa.tick_label_size_pt = 7;
  pa.title = {"Frame", 9, 4};
  pa.x.label = "x";
  pa.y.label = "y";
  Polyline solid;
  solid.x = {-1, 0, 1, 2, 3};
  solid.y = {1, 4, 2, 8, 9};
  solid.stroke = {colors::red, 1.0, LineStyle::solid};
  solid.label = "solid";
  Polyline dashed;
  dashed.x = {-1, 3};
  dashed.y = {9, 1};
  dashed.stroke = {colors::purple, 1.0, LineStyle::dashed};
  dashed.marker_size_pt = 4;
  dashed.label = "dashed";
  Markers dot;
  dot.x = {1.5};
  dot.y = {5};
  dot.color = colors::blue;
  dot.size_pt = 5;
  dot.label = "dot";
  pa.artists = {solid, dashed, dot};
  Legend legend;
  legend.anchor = {0.03, 0.97};
  legend.font_size_pt = 6;
  legend.frame = true;
  legend.border_axes_pad = 0.3;
  pa.legend = legend;
  return f;
}

// The ROC-like sample with its text sizes scaled to a 200-pixel figure.
Figure roc_small() {
  Figure f = sample::roc_like(10, true);
  f.width_in = 2.0;
  f.height_in = 2.0;
  PlotArea& pa = f.plot;
  pa.title.size_pt = 8;
  pa.title.pad_pt = 5;
  pa.tick_label_size_pt = 5;
  for (Axis* a : {&pa.x, &pa.y}) {
    a->label_size_pt = 6;
    a->label_pad_pt = 3;
  }
  // The legend and the colour bar are reached without a check, so this relies on the sample
  // supplying both.
  pa.legend->title_size_pt = 6;
  pa.legend->font_size_pt = 5;
  f.color_bar->label_size_pt = 6;
  f.color_bar->label_pad_pt = 3;
  f.color_bar->text_size_pt = 5;
  return f;
}

struct Golden {
  const char* file;
  Raster image;
};

// Call this last in a test: ASSERT and GTEST_SKIP return only from this function, so statements
// after the call would still run.
void compare_with_golden(const Golden& g) {
  const fs::path path = fs::path(TARVEK_TEST_DATA_DIR) / g.file;
  if (std::getenv("TARVEK_UPDATE_GOLDENS")) {
    std::ofstream(path, std::ios::binary) << encode_png(g.image, 100);
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden " << path;
  const Raster want = decode_png({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  ASSERT_EQ(want.width, g.image.width) << g.file;
  // The loop below indexes both buffers by the stored image's length, so the sizes have to agree
  // before it starts.
  ASSERT_EQ(want.height, g.image.height) << g.file;
  int worst = 0, differing = 0;
  for (std::size_t k = 0; k < want.rgba.size(); ++k) {
    const int d = std::abs(int{want.rgba[k]} - int{g.image.rgba[k]});
    worst = std::max(worst, d);
    // A stored 250 against a rendered 242 differs by 8 and passes, while 241 counts as differing.
    // The worst distance is kept for every channel, so a failure shows how far off it is.
    if (d > 8) ++differing;
  }
  EXPECT_EQ(differing, 0) << g.file << ": " << differing << " channels off by more than 8, worst "
                          << worst;
}

TEST(Golden, FrameLinesMarkersAndFramedLegend) {
  compare_with_golden({"golden_frame.png", render_rgba(frame_figure(), 200, 200)});
}

TEST(Golden, SquareFieldColourBarAndLegendOutside) {
  compare_with_golden({"golden_field.png", render_rgba(roc_small(), 200, 200)});
}

TEST(Golden, ZoomedFieldWithGapsBetweenSquares) {
  Figure f = roc_small();
  // Artist 0 must be the square field, or std::get throws. The view below shows 0.4 of each axis,
  // which spreads the data to about 2.5 times its usual distance in pixels.
  std::get<SquareField>(f.plot.artists[0]).side_pt = 5.0;
  compare_with_golden(
      {"golden_zoom.png", render_rgba(f, 200, 200, ViewLimits{{0.3, 0.7}, {0.3, 0.7}})});
}

}  // namespace
}  // namespace tarvek::figure
