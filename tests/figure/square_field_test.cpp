/*
 * Compares the fast drawing of a lattice of squares with a slow, obvious reference, naive(), which
 * fills one square after another and tests each pixel centre. The same FieldGeometry goes to both,
 * over a background colour that marks pixels no square reached, and the two buffers must match
 * exactly. Further tests send the geometry through the embedding used by vector output, drawn by
 * cairo, and through a whole figure, where the layout supplies the pixel positions. Geometry holds
 * pointers to its values and ramp, so both must outlive each drawing call.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "figure/cairo_renderer.h"
#include "figure/layout.h"
#include "figure/raster.h"
#include "figure/square_field_raster.h"

namespace tarvek::figure {
namespace {

// Opaque, in alpha, red, green, blue order. Tests read this colour as a pixel without a square, so
// it must not be one that test_ramp gives.
constexpr std::uint32_t kBackground = 0xFF123456;

// Distinct colours for neighbouring cells of a small lattice.
const ColorRamp& test_ramp() {
  // Static, because each FieldGeometry keeps the address of the ramp, not a ramp of its own.
  static const ColorRamp ramp({{0.0, colors::red}, {50.0, colors::green}, {100.0, colors::blue}});
  return ramp;
}

std::vector<double> cell_values(std::size_t nx, std::size_t ny) {
  std::vector<double> v(nx * ny);
  // 101 is prime, so the first 101 cells all get different values between 0 and 100, the ends of
  // test_ramp: 0, 37, 74, then 111 % 101 = 10. A cell drawn from the wrong index therefore shows
  // up.
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>((k * 37) % 101);
  return v;
}

// The reference: every square filled on its own, in drawing order, each
// pixel taken by its centre (square edges moved by the rasteriser's slack);
// the clip applies the same way, without slack.
std::vector<std::uint32_t> naive(const FieldGeometry& g, int w, int h) {
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(w * h), kBackground);
  // Both edges of a square move by the same slack, so its width stays the same; only the choice of
  // owner for a pixel centre lying on an edge changes.
  const double half = g.side / 2, slack = edge_slack_px;
  for (std::size_t i = 0; i < g.cx.size(); ++i) {
    for (std::size_t j = 0; j < g.cy.size(); ++j) {
      // Values are stored column by column: with 8 rows, square (2, 3) reads index 2 * 8 + 3 = 19.
      const std::uint32_t c = g.ramp->at((*g.values)[i * g.cy.size() + j]).premultiplied_argb();
      for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
          const double x = px + 0.5, y = py + 0.5;
          // The clip includes its left and top edges and excludes the others. A clip from 1.7 with
          // height 12.9 ends at 14.6, so it takes rows 2 (centre 2.5) to 14 (centre 14.5).
          const bool in_clip = x >= g.clip.x && x < g.clip.right() && y >= g.clip.y && y < g.clip.bottom();
          // Half-open as well, so squares that meet exactly never both claim a pixel. Leaving the
          // slack aside, side 3 at centre 1.5 spans 0 to 3 and takes pixels 0, 1 and 2; the next
          // square starts at pixel 3.
          const bool in_square = x >= g.cx[i] - half - slack && x < g.cx[i] + half - slack &&
                                 y >= g.cy[j] - half - slack && y < g.cy[j] + half - slack;
          // A later square overwrites an earlier one, which is the rule the fast version must
          // reproduce where squares overlap.
          if (in_clip && in_square) buf[static_cast<std::size_t>(py * w + px)] = c;
        }
      }
    }
  }
  return buf;
}

std::vector<double> even(double first, double step, int count) {
  std::vector<double> v;
  for (int k = 0; k < count; ++k) v.push_back(first + step * k);
  return v;
}

// Evenly spaced, each centre moved by a rounding error, alternately up and
// down, so that shared edges that should meet part by two of them.
std::vector<double> nudged(double first, double step, int count) {
  std::vector<double> v = even(first, step, count);
  // With centres 2 and 5 and side 3 the shared edge is 3.5, a pixel centre. The nudge ends the
  // first square just below 3.5 and starts the second just above, so without slack neither would
  // take that pixel.
  for (std::size_t k = 0; k < v.size(); ++k) v[k] += (k % 2 == 0 ? -1e-12 : 1e-12);
  return v;
}

// Gives the place as column, row for the failure message, or an empty string if the buffers agree:
// with w = 24, index 53 is (5, 2). b must be at least as long as a.
std::string first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                             int w) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k])
      return "first difference at (" + std::to_string(static_cast<int>(k) % w) + ", " +
             std::to_string(static_cast<int>(k) / w) + ")";
  return "";
}

// cx and cy are centres in pixels; a square stands at each pairing of the two lists, which need
// not be sorted or free of repeats.
struct FieldCase {
  const char* name;
  std::vector<double> cx, cy;
  double side;
  Rect clip;
};

std::vector<FieldCase> field_cases() {
  std::vector<double> shuffled = even(1.0, 2.7, 9);
  // The fixed seed makes the order the same on each run, so a failure can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  return {
      {"overlapping squares", even(0.5, 2.3, 9), even(1.2, 2.3, 8), 3.7, {0, 0, 24, 24}},
      {"gaps between squares", even(1.0, 3.1, 7), even(2.0, 3.4, 6), 1.9, {0, 0, 24, 24}},
      {"side equal to the step, edges on pixel edges", even(1.5, 3, 7), even(1.5, 3, 7), 3.0,
       {0, 0, 24, 24}},
      {"cut by a clip with fractional edges", even(0.0, 2.5, 10), even(0.0, 2.5, 10), 4.1,
       {2.3, 1.7, 15.2, 12.9}},
      {"rows falling in device space (a rising data axis)", even(1.0, 2.5, 9), even(22.0, -2.5, 9),
       3.3, {0, 0, 24, 24}},
      {"columns in no order", shuffled, even(1.0, 2.9, 8), 3.9, {0, 0, 24, 24}},
      {"repeated centres: the later square wins", {5.0, 5.0, 9.0, 9.0}, {6.0, 6.0, 12.0}, 6.0,
       {0, 0, 24, 24}},
      {"one square larger than the clip", {10.0}, {10.0}, 100.0, {1, 1, 20, 20}},
      {"squares far outside the clip (deep zoom)", {-1e12, 1e12}, {-1e15, 5.0}, 3.0, {0, 0, 24, 24}},
      {"nothing drawn with zero side", even(1.0, 2.0, 5), even(1.0, 2.0, 5), 0.0, {0, 0, 24, 24}},
      {"shared edges a rounding error either side of pixel centres", nudged(2.0, 3.0, 7),
       nudged(21.0, -3.0, 7), 3.0, {0, 0, 24, 24}},
  };
}

TEST(SquareFieldRaster, MatchesSquaresFilledOneByOne) {
  constexpr int kW = 24, kH = 24;
  for (const FieldCase& c : field_cases()) {
    const std::vector<double> values = cell_values(c.cx.size(), c.cy.size());
    const FieldGeometry g{c.cx, c.cy, c.side, &values, &test_ramp(), c.clip};
    // Starts from the same background as naive(), so pixels that should stay empty are compared
    // too.
    std::vector<std::uint32_t> fast(kW * kH, kBackground);
    rasterize_square_field(g, fast.data(), kW, kH, kW);
    const std::vector<std::uint32_t> slow = naive(g, kW, kH);
    EXPECT_EQ(fast, slow) << c.name << ": " << first_difference(fast, slow, kW);
  }
}

TEST(SquareFieldRaster, HonoursTheStrideAndLeavesOtherPixelsAlone) {
  // The buffer has 16 pixels a row but the picture only 10, which leaves six pixels of padding a
  // row that must not be written.
  constexpr int kW = 10, kH = 6, kStride = 16;
  const std::vector<double> values = cell_values(3, 2);
  const FieldGeometry g{even(2, 3, 3), even(2, 3, 2), 3.0, &values, &test_ramp(), {0, 0, kW, kH}};
  std::vector<std::uint32_t> strided(kStride * kH, kBackground);
  rasterize_square_field(g, strided.data(), kW, kH, kStride);
  const std::vector<std::uint32_t> slow = naive(g, kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kStride; ++x) {
      const std::uint32_t got = strided[static_cast<std::size_t>(y * kStride + x)];
      // The reference is packed at kW pixels a row, the drawn buffer at kStride, so the two need
      // different indices for the same pixel.
      if (x < kW)
        EXPECT_EQ(got, slow[static_cast<std::size_t>(y * kW + x)]) << x << "," << y;
      else
        EXPECT_EQ(got, kBackground) << "padding at " << x << "," << y;
    }
  }
}

// Squares one lattice step wide cover the field without a gap, wherever the
// transform's rounding puts their shared edges: here a 104-pixel plot with a
// 2.6-pixel step, whose edges fall on pixel centres every fifth square.
TEST(SquareFieldRaster, SquaresThatMeetLeaveNoPixelUncovered) {
  constexpr int kSize = 128, kSteps = 40;
  const Rect plot{12, 12, 104, 104};
  const DataTransform tf({0.0, 1.0}, {0.0, 1.0}, plot);
  FieldGeometry g;
  for (int k = 0; k <= kSteps; ++k) {
    // Positions go through the real transform, so the centres carry its rounding errors instead of
    // tidy numbers.
    g.cx.push_back(tf.x_to_pixel(static_cast<double>(k) / kSteps));
    g.cy.push_back(tf.y_to_pixel(static_cast<double>(k) / kSteps));
  }
  const std::vector<double> values = cell_values(g.cx.size(), g.cy.size());
  // 104 / 40 = 2.6, exactly one step. In x, the square at k = 3 starts at 12 + 7.8 - 1.3 = 18.5, a
  // pixel centre, and so does the one at k = 8, at 31.5.
  g.side = plot.w / kSteps;
  g.values = &values;
  g.ramp = &test_ramp();
  g.clip = plot;
  std::vector<std::uint32_t> buf(kSize * kSize, kBackground);
  rasterize_square_field(g, buf.data(), kSize, kSize, kSize);
  int uncovered = 0;
  // Looks at the plot area only, from 12 to 12 + 104 = 116. The outer squares are centred on its
  // border, so the clip cuts them in half.
  for (int y = 12; y < 116; ++y)
    for (int x = 12; x < 116; ++x)
      if (buf[static_cast<std::size_t>(y * kSize + x)] == kBackground) ++uncovered;
  EXPECT_EQ(uncovered, 0);
}

// The vector backends' embedding (images plus clip stripes) drawn by cairo
// onto pixels must agree with the raster rule wherever every cell edge falls
// on a pixel edge, so that neither antialiasing nor resampling blurs it.
TEST(SquareFieldEmbedding, AgreesWithTheRasterRuleOnPixelAlignedLattices) {
  constexpr int kW = 40, kH = 40;
  struct Case {
    const char* name;
    std::vector<double> cx, cy;
    double side;
    Rect clip;
  };
  // The centres and sides put each edge on a whole pixel. In the first case rows lie 4 apart with
  // side 6: a row shows 4 pixels before the next one covers it, while the last, centred on 5,
  // shows all 6, from 2 to 8.
  const Case cases[] = {
      {"overlap: last column and row keep their whole side", even(3, 4, 9), even(37, -4, 9), 6.0,
       {0, 0, 36, 38}},
      {"gaps: clip stripes show the background", even(2.5, 5, 8), even(2.5, 5, 8), 3.0,
       {0, 0, 40, 40}},
      {"side equal to the step", even(2, 4, 9), even(2, 4, 9), 4.0, {0, 0, 40, 40}},
      {"zoomed: only some cells visible", even(-20, 6, 12), even(-10, 6, 12), 8.0,
       {5, 5, 25, 25}},
      {"one cell", {20.0}, {20.0}, 10.0, {0, 0, 40, 40}},
  };
  for (const Case& c : cases) {
    const std::vector<double> values = cell_values(c.cx.size(), c.cy.size());
    const FieldGeometry g{c.cx, c.cy, c.side, &values, &test_ramp(), c.clip};

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    // The same colour as kBackground, byte by byte, so that uncovered pixels match in both
    // buffers.
    cairo_set_source_rgba(cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1.0);
    cairo_paint(cr);
    {
      // The block ends the renderer's life before cairo_destroy gives up the context it draws on.
      CairoRenderer r(cr);
      embed_square_field(r, g);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, since drawing may still be
    // pending.
    cairo_surface_flush(s);
    std::vector<std::uint32_t> embedded(kW * kH);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes; four bytes a pixel turn it into a step for the 32-bit
    // pointer.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < kH; ++y)
      std::copy_n(data + y * stride, kW, embedded.begin() + y * kW);
    cairo_surface_destroy(s);

    std::vector<std::uint32_t> fast(kW * kH, kBackground);
    rasterize_square_field(g, fast.data(), kW, kH, kW);
    EXPECT_EQ(embedded, fast) << c.name << ": " << first_difference(embedded, fast, kW);
  }
}

// Through the whole figure: data positions, the side in points and the plot
// area clip end up where the rule puts them. At 72 dpi a point is a pixel.
TEST(SquareFieldInFigure, PlotAreaShowsTheRule) {
  // n = 1 gives four large squares and n = 7 gives 64 smaller ones; in both, the side shrinks
  // along with the step.
  for (int n : {1, 7}) {
    Figure f;
    f.width_in = 1.0;
    f.height_in = 1.0;
    f.dpi = 72.0;
    f.plot.spines = {0, 0, 0, 0, colors::black};
    SquareField field;
    field.x = even(0.0, 1.0 / n, n + 1);
    field.y = even(0.0, 1.0 / n, n + 1);
    field.values = std::make_shared<const std::vector<double>>(cell_values(field.x.size(), field.y.size()));
    field.side_pt = 50.0 / n;
    field.ramp = test_ramp();
    // Copied rather than moved, because the expected picture below reads field again.
    f.plot.artists.push_back(field);

    // The reference takes its centres and clip from this layout, so it is checked against the
    // figure's own positions, not a second calculation of them.
    const Layout layout = compute_layout(f, 72, 72);
    const Raster raster = render_rgba(f, 72, 72);
    FieldGeometry g;
    for (double x : field.x) g.cx.push_back(layout.transform.x_to_pixel(x));
    for (double y : field.y) g.cy.push_back(layout.transform.y_to_pixel(y));
    g.side = field.side_pt;
    g.values = field.values.get();
    g.ramp = &test_ramp();
    g.clip = layout.plot;
    const std::vector<std::uint32_t> expected = naive(g, 72, 72);

    int compared = 0;
    for (int y = static_cast<int>(layout.plot.y); y < static_cast<int>(layout.plot.bottom()); ++y) {
      for (int x = static_cast<int>(layout.plot.x); x < static_cast<int>(layout.plot.right()); ++x) {
        const std::uint32_t want = expected[static_cast<std::size_t>(y * 72 + x)];
        if (want == kBackground) continue;  // plot background there
        const std::uint8_t* px = &raster.rgba[static_cast<std::size_t>(y * 72 + x) * 4];
        // The raster holds bytes in the order red, green, blue, alpha; this packs them like the
        // reference's pixels, with alpha set to opaque.
        const std::uint32_t got = 0xFFu << 24 | std::uint32_t{px[0]} << 16 |
                                  std::uint32_t{px[1]} << 8 | px[2];
        ASSERT_EQ(got, want) << "n = " << n << " at " << x << "," << y;
        ++compared;
      }
    }
    // Background pixels are skipped above, so without this check an empty field would pass.
    EXPECT_GT(compared, 0) << "n = " << n;
  }
}

// A lattice whose squares are narrower than its steps: with cover_steps the
// squares grow to the widest step, so the plot area shows no background
// between them; without it the gaps show. A field without values draws nothing.
TEST(SquareFieldInFigure, CoverStepsClosesTheGapsBetweenSquares) {
  auto figure_with = [](bool cover, bool with_values) {
    Figure f;
    f.width_in = 1.0;
    f.height_in = 1.0;
    f.dpi = 72.0;
    f.plot.spines = {0, 0, 0, 0, colors::black};
    f.plot.background = colors::white;
    SquareField field;
    field.x = even(0.0, 0.25, 5);
    field.y = even(0.0, 0.25, 5);
    if (with_values)
      field.values = std::make_shared<const std::vector<double>>(cell_values(5, 5));
    // At 72 dpi the side is 3 pixels, while a step is a quarter of the plot area's width.
    field.side_pt = 3.0;
    field.cover_steps = cover;
    field.ramp = test_ramp();
    f.plot.artists.push_back(field);
    return f;
  };
  // Returns the white pixels inside the plot area and the area's size in pixels. Pure white marks
  // the background, as the test ramp runs between red, green and blue.
  auto white_pixels = [](const Figure& f) {
    const Layout layout = compute_layout(f, 72, 72);
    const Raster raster = render_rgba(f, layout);
    int count = 0;
    for (int y = static_cast<int>(layout.plot.y); y < static_cast<int>(layout.plot.bottom()); ++y)
      for (int x = static_cast<int>(layout.plot.x); x < static_cast<int>(layout.plot.right()); ++x) {
        const std::uint8_t* px = &raster.rgba[static_cast<std::size_t>(y * 72 + x) * 4];
        if (px[0] == 255 && px[1] == 255 && px[2] == 255) ++count;
      }
    return std::pair{count, static_cast<int>(layout.plot.w * layout.plot.h)};
  };
  EXPECT_EQ(white_pixels(figure_with(true, true)).first, 0);
  // The same lattice without cover_steps must show white, which proves that the zero above comes
  // from the option and not from the lattice.
  EXPECT_GT(white_pixels(figure_with(false, true)).first, 0);
  const auto [white, all] = white_pixels(figure_with(true, false));
  // Without values the whole plot area stays white, even though positions, side and ramp are set.
  EXPECT_EQ(white, all);
}

}  // namespace
}  // namespace tarvek::figure
