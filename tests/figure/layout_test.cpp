/*
 * Lays out the shared sample figure, changed where a test needs it, and checks the resulting pixel
 * geometry without drawing anything. The Layout tests call compute_layout with a canvas size, some
 * also with view limits that replace the figure's own, and then read the placed texts by role, the
 * boxes, the ticks or the data transform. The last test checks the number formatting of tick
 * labels by itself. Pixel y grows downwards, so the bottom of a box has the larger y.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure/layout.h"
#include "sample_figure.h"

namespace tarvek::figure {
namespace {

// Keeps the order in which the layout holds its texts, because the tests compare whole lists,
// order included.
std::vector<std::string> texts_of(const Layout& L, TextRole role) {
  std::vector<std::string> out;
  for (const PlacedText& t : L.texts)
    if (t.role == role) out.push_back(t.text);
  return out;
}

// Gives the first text with the role, so it suits roles that occur once, and null if there is
// none. The pointer refers into the layout and must not outlive it.
const PlacedText* find(const Layout& L, TextRole role) {
  for (const PlacedText& t : L.texts)
    if (t.role == role) return &t;
  return nullptr;
}

struct Size {
  int w, h;
};

TEST(Layout, EveryTextFitsAndTheLegendSitsAtItsAnchor) {
  struct Case {
    const char* name;
    Figure figure;
    Size size;
  };
  Figure long_labels = sample::roc_like(10, true);
  long_labels.plot.x.label = "1 - Specificity (False Positive Rate)";
  long_labels.plot.y.label = "True Positive Rate (TPR)";
  Figure blank_title = sample::roc_like(10);
  // One space is not an empty title, though it draws nothing; its box must still fit on the page.
  blank_title.plot.title.text = " ";
  const Case cases[] = {
      {"600 x 600", sample::roc_like(10), {600, 600}},
      {"with a data curve", sample::roc_like(10, true), {600, 600}},
      {"longest axis labels", long_labels, {600, 600}},
      {"a title of one space", blank_title, {600, 600}},
      {"wide canvas", sample::roc_like(10), {900, 500}},
      {"tall canvas", sample::roc_like(10), {600, 900}},
      {"large canvas", sample::roc_like(10), {1400, 1300}},
  };
  for (const Case& c : cases) {
    const Layout L = compute_layout(c.figure, c.size.w, c.size.h);
    const Rect page{0, 0, static_cast<double>(c.size.w), static_cast<double>(c.size.h)};
    // A failed ASSERT ends the whole test, not only this case, so the canvases after it in the
    // list go unchecked.
    ASSERT_GT(L.plot.w, 50) << c.name;
    ASSERT_GT(L.plot.h, 50) << c.name;
    for (const PlacedText& t : L.texts)
      EXPECT_TRUE(page.contains(t.box)) << c.name << ": \"" << t.text << "\" at " << t.box.x << ","
                                        << t.box.y << " size " << t.box.w << "x" << t.box.h;
    ASSERT_TRUE(L.legend_box) << c.name;
    EXPECT_TRUE(page.contains(*L.legend_box)) << c.name;
    // The anchor is a fraction of the plot area counted from its lower left corner. For a plot 400
    // pixels wide starting at x = 80, 1.02 puts the legend at 488, just right of the plot; 0.41
    // counts upwards, hence the subtraction in the next check.
    EXPECT_NEAR(L.legend_box->x, L.plot.x + 1.02 * L.plot.w, 1e-9) << c.name;
    EXPECT_NEAR(L.legend_box->y, L.plot.bottom() - 0.41 * L.plot.h, 1e-9) << c.name;
    // The colour bar is not part of the layout: fixed figure fractions.
    ASSERT_TRUE(L.color_bar) << c.name;
    EXPECT_NEAR(L.color_bar->x, 0.833 * c.size.w, 1e-9) << c.name;
    // Figure fractions count y from the bottom edge. On a canvas 600 pixels high the bar's lower
    // edge is at 0.535 * 600 = 321, and with a height of 180 its top is at 141.
    EXPECT_NEAR(L.color_bar->bottom(), (1 - 0.465) * c.size.h, 1e-9) << c.name;
    EXPECT_NEAR(L.color_bar->w, 0.03 * c.size.w, 1e-9) << c.name;
    EXPECT_NEAR(L.color_bar->h, 0.3 * c.size.h, 1e-9) << c.name;
    // Tick labels and axis labels stay out of the plot area.
    for (const PlacedText& t : L.texts) {
      if (t.role == TextRole::x_tick_label || t.role == TextRole::x_label) {
        EXPECT_GE(t.box.y, L.plot.bottom()) << c.name << ": " << t.text;
      }
      if (t.role == TextRole::y_tick_label || t.role == TextRole::y_label) {
        EXPECT_LE(t.box.right(), L.plot.x) << c.name << ": " << t.text;
      }
      if (t.role == TextRole::title) {
        EXPECT_LE(t.box.bottom(), L.plot.y) << c.name;
      }
    }
  }
}

TEST(Layout, ColourBarTextsStandOnTheirBarValues) {
  const Figure f = sample::roc_like(10);
  const Layout L = compute_layout(f, 600, 600);
  const Rect bar = *L.color_bar;
  std::vector<const PlacedText*> texts;
  for (const PlacedText& t : L.texts)
    if (t.role == TextRole::bar_text) texts.push_back(&t);
  ASSERT_EQ(texts.size(), 6u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->origin.x, bar.right());
    // Text i stands at the value i / 10.55 on a bar that runs from 0 at its bottom to 0.5 at its
    // top. The last one, i = 5, is at about 0.474, which is 0.948 of the bar's height.
    EXPECT_NEAR(texts[i]->origin.y, bar.bottom() - (i / 10.55) / 0.5 * bar.h, 1e-9) << texts[i]->text;
  }
  const PlacedText* label = find(L, TextRole::bar_label);
  ASSERT_NE(label, nullptr);
  // The gap is 10 points, turned into pixels by the layout's own scale so that it follows the
  // resolution.
  EXPECT_NEAR(label->box.x, bar.right() + 10 * L.px_per_pt, 1e-9);
  // The middle of the label, not its baseline, lies 1.15 bar heights above the bottom, which is
  // 0.15 above the bar's top.
  EXPECT_NEAR(label->box.y + label->box.h / 2, bar.bottom() - 1.15 * bar.h, 1e-9);
}

TEST(Layout, TickLabelsShareOneNumberOfDecimalsAndSkipTheXOrigin) {
  const Layout L = compute_layout(sample::roc_like(10), 600, 600);
  // 0.25 needs two decimals, so 0.5 and 1 get two as well.
  EXPECT_EQ(texts_of(L, TextRole::x_tick_label),
            (std::vector<std::string>{"0.25", "0.50", "0.75", "1.00"}));
  EXPECT_EQ(texts_of(L, TextRole::y_tick_label),
            (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
  // Minor ticks on a major position are dropped; x keeps its minor tick at 0.
  EXPECT_EQ(L.x_minor, (std::vector<double>{0.0, 0.125, 0.375, 0.625, 0.875}));
  EXPECT_EQ(L.y_minor, (std::vector<double>{0.125, 0.375, 0.625, 0.875}));
}

TEST(Layout, LegendListsLabelledArtistsInDrawingOrder) {
  for (bool data : {false, true}) {
    const Figure f = sample::roc_like(10, data);
    const Layout L = compute_layout(f, 600, 600);
    std::vector<std::size_t> artists;
    for (const LegendRow& r : L.legend_rows) artists.push_back(r.artist);
    // Artist 0 is the square field, which has no entry.
    EXPECT_EQ(artists, data ? (std::vector<std::size_t>{1, 2, 3, 4})
                            : (std::vector<std::size_t>{1, 2, 3}));
    // The trailing spaces are part of the sample's label and must survive the layout, since the
    // strings are compared exactly.
    std::vector<std::string> expected{"1%", "5%", "10%        "};
    if (data) expected.push_back("Data");
    EXPECT_EQ(texts_of(L, TextRole::legend_entry), expected);
    const PlacedText* title = find(L, TextRole::legend_title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "k-ellipses");
    // Left aligned: the title and the line samples start at one x.
    EXPECT_NEAR(title->box.x, L.legend_rows.front().sample.x, 1e-9);
    // The comparison is strict, so the samples of neighbouring rows may not even touch.
    for (std::size_t k = 1; k < L.legend_rows.size(); ++k)
      EXPECT_GT(L.legend_rows[k].sample.y, L.legend_rows[k - 1].sample.bottom());
  }
}

TEST(Layout, TransformMapsLimitsToThePlotEdgesAndBack) {
  const Figure f = sample::roc_like(10);
  const Layout L = compute_layout(f, 600, 600);
  const DataTransform& tf = L.transform;
  EXPECT_DOUBLE_EQ(tf.x_to_pixel(0.0), L.plot.x);
  EXPECT_DOUBLE_EQ(tf.x_to_pixel(1.0), L.plot.right());
  EXPECT_DOUBLE_EQ(tf.y_to_pixel(0.0), L.plot.bottom());
  EXPECT_DOUBLE_EQ(tf.y_to_pixel(1.0), L.plot.y);
  // The last point lies outside the limits, so the transform has to continue in a straight line
  // there; clamping would bring back 1 and 0 instead of 1.3 and -0.2.
  for (const Point p : {Point{0.304, 0.716}, Point{0.0, 1.0}, Point{1.3, -0.2}}) {
    const Point back = tf.to_data(tf.to_pixel(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
  }
  EXPECT_TRUE(tf.contains_pixel({L.plot.x + 1, L.plot.y + 1}));
  EXPECT_FALSE(tf.contains_pixel({L.plot.x - 1, L.plot.y + 1}));
}

TEST(Layout, ZoomShowsOnlyTheTicksInsideTheView) {
  const Figure f = sample::roc_like(10);
  // The x range 0.2 to 0.6 leaves 0.25 and 0.5 of the major ticks, and the y range 0.45 to 0.8
  // leaves 0.5 and 0.75.
  const Layout L = compute_layout(f, 600, 600, ViewLimits{{0.2, 0.6}, {0.45, 0.8}});
  EXPECT_EQ(L.x_major, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(L.y_major, (std::vector<double>{0.5, 0.75}));
  EXPECT_EQ(texts_of(L, TextRole::y_tick_label), (std::vector<std::string>{"0.50", "0.75"}));
  EXPECT_DOUBLE_EQ(L.transform.x_to_pixel(0.2), L.plot.x);
  EXPECT_DOUBLE_EQ(L.transform.y_to_pixel(0.8), L.plot.y);
}

TEST(Layout, TextIsMeasuredTheSameAtEveryResolution) {
  // Vector files and the screen share one layout only if metrics scale.
  Figure f = sample::roc_like(10);
  const Layout a = compute_layout(f, 600, 600);
  // This takes the sample to start at 100 dpi: 600 pixels there and 1200 pixels at 200 dpi are
  // both 6 inches, so each text should be twice as wide in pixels.
  f.dpi = 200;
  const Layout b = compute_layout(f, 1200, 1200);
  ASSERT_EQ(a.texts.size(), b.texts.size());
  // The slack is one percent of the smaller width plus 0.01 pixel: a text 50 pixels wide must come
  // out within 0.51 of 100.
  for (std::size_t k = 0; k < a.texts.size(); ++k)
    EXPECT_NEAR(b.texts[k].box.w, 2 * a.texts[k].box.w, 0.01 * a.texts[k].box.w + 0.01)
        << a.texts[k].text;
}

TEST(Layout, RejectsLimitsThatCannotMapToPixels) {
  const Figure f = sample::roc_like(2);
  const double inf = std::numeric_limits<double>::infinity();
  // A range of no length, an infinite end and a NaN end: none of them gives a finite scale from
  // data to pixels.
  for (const ViewLimits& v : {ViewLimits{{0.5, 0.5}, {0, 1}}, ViewLimits{{0, 1}, {0, inf}},
                              ViewLimits{{0, 1}, {std::nan(""), 1}}})
    EXPECT_THROW(compute_layout(f, 600, 600, v), std::invalid_argument);
  // Reversed limits are a flipped axis, not an error.
  const Layout L = compute_layout(f, 600, 600, ViewLimits{{1, 0}, {0, 1}});
  // The first limit goes to the left edge even when it is the larger one, so data 1 lands there.
  EXPECT_DOUBLE_EQ(L.transform.x_to_pixel(1.0), L.plot.x);
}

// However little room the texts leave on a canvas this small, the plot area keeps at least one
// pixel each way.
TEST(Layout, TinyFigureStillGetsAPlotArea) {
  const Layout L = compute_layout(sample::roc_like(10), 40, 30);
  EXPECT_GE(L.plot.w, 1.0);
  EXPECT_GE(L.plot.h, 1.0);
}

TEST(TickText, DecimalsAndNegativeZero) {
  struct Case {
    std::vector<double> values;
    int decimals;
  };
  const Case cases[] = {
      {{0.0, 0.25, 0.5, 0.75, 1.0}, 2},
      {{0.0, 1.0, 2.0}, 0},
      {{0.1, 0.2, 0.3}, 1},
      {{-0.5, 0.0, 0.5}, 1},
      {{1000.0, 2500.0}, 0},
      {{0.0}, 0},
      {{}, 0},
  };
  // The value with the longest fraction decides for its whole list, as 0.25 does in the first
  // case; whole numbers and an empty list give 0.
  for (const Case& c : cases) EXPECT_EQ(fewest_decimals(c.values), c.decimals);
  EXPECT_EQ(tick_text(0.25, 2), "0.25");
  EXPECT_EQ(tick_text(0.5, 2), "0.50");
  EXPECT_EQ(tick_text(-0.0, 2), "0.00");
  // At one decimal this rounds to zero, and printf-style formatting would keep the sign as -0.0.
  // The label must drop it there, yet keep it for -0.5.
  EXPECT_EQ(tick_text(-1e-17, 1), "0.0");
  EXPECT_EQ(tick_text(-0.5, 1), "-0.5");
}

}  // namespace
}  // namespace tarvek::figure
