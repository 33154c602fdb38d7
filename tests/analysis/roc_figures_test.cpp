/*
 * Checks the ROC figures as data, without drawing any pixels: what is plotted, under which label,
 * in which colour, and where the text lands. The usual path is a run computed by the engine,
 * wrapped by the inputs helper and passed to roc_figures, whose two figures are then read directly
 * or put through compute_layout at a pixel size. Curves are looked up by legend label, so a label
 * serves here as a key and must match to the last space. The last test takes compare_figure along
 * the same path with a list of curves. The tests share helpers but no mutable state, so their
 * order does not matter.
 */
#include "analysis/roc_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figure/layout.h"
#include "analysis/run_results.h"

namespace tarvek::analysis {
namespace {

using figure::Figure;

// Reads the labels in artist order, so comparing with a list also checks the order of the legend.
// Artists that are neither a line nor markers, such as the p-value field, and those with an empty
// label add nothing.
std::vector<std::string> legend_entries(const Figure& f) {
  std::vector<std::string> out;
  for (const figure::Artist& a : f.plot.artists) {
    if (const auto* line = std::get_if<figure::Polyline>(&a); line && !line->label.empty())
      out.push_back(line->label);
    if (const auto* dots = std::get_if<figure::Markers>(&a); dots && !dots->label.empty())
      out.push_back(dots->label);
  }
  return out;
}

// T cannot be deduced and must be named by the caller; an artist of another type with the same
// label is passed over. The result refers into the figure, which must outlive it. A missing label
// throws, which fails the test at once instead of handing back something to compare.
template <class T>
const T& labelled(const Figure& f, const std::string& label) {
  for (const figure::Artist& a : f.plot.artists)
    if (const auto* x = std::get_if<T>(&a); x && x->label == label) return *x;
  throw std::out_of_range("no artist labelled " + label);
}

// Keeps the order in which the layout placed the texts, so the tick label tests also fix the order
// along the axis.
std::vector<std::string> texts_of(const figure::Layout& layout, figure::TextRole role) {
  std::vector<std::string> out;
  for (const figure::PlacedText& t : layout.texts)
    if (t.role == role) out.push_back(t.text);
  return out;
}

// The point (0.65, 0.75) equals the defaults of computed_run, so the marker and the k curve of
// figure 2 belong to the same point. The resolution n is passed apart from the run, which lets a
// test ask for one that does not fit it.
RocFigureInputs inputs(std::shared_ptr<const engine::RunResults> run, int n, std::string view = "earth") {
  RocFigureInputs in;
  in.results = std::move(run);
  in.n = n;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.title = "ROC P = 15, Q = 35";
  in.view_style = std::move(view);
  return in;
}

const std::string kTen = "10%        ";  // eight spaces keep the legend column wide

TEST(RocFigures, AxisLabelsAndLegendEntriesFollowTheViewStyleAndTheDataFile) {
  struct Case {
    const char* name;
    const char* view;
    engine::UserRocData data;
    const char* y;
    const char* x1;
    const char* x2;
    // Whether figure 1 gains a "Data" entry; a failed file must look like no file at all.
    bool data_curve;
  };
  const auto points = engine::UserRocData::points({0.2, 0.5}, {0.6, 0.9});
  // The style is matched exactly, case included: "Earth" is not "earth" and gets the med labels.
  // Only med words the x axes of the two figures differently, hence the separate x1 and x2.
  const Case cases[] = {
      {"earth without a file", "earth", engine::UserRocData::none(), "Hit Rate", "False Alarm Rate",
       "False Alarm Rate", false},
      {"earth with points", "earth", points, "Hit Rate", "False Alarm Rate", "False Alarm Rate", true},
      {"math with a failed file", "math", engine::UserRocData::failed(), "True Positive Rate (TPR)",
       "False Positive Rate (FPR)", "False Positive Rate (FPR)", false},
      {"math with points", "math", points, "True Positive Rate (TPR)", "False Positive Rate (FPR)",
       "False Positive Rate (FPR)", true},
      {"med: the x labels of the figures differ", "med", points, "Sensitivity",
       "1 - Specificity (False Positive Rate)", "1 - Specificity", true},
      {"med with a failed file", "med", engine::UserRocData::failed(), "Sensitivity",
       "1 - Specificity (False Positive Rate)", "1 - Specificity", false},
      {"an unknown style reads as med", "Earth", engine::UserRocData::none(), "Sensitivity",
       "1 - Specificity (False Positive Rate)", "1 - Specificity", false},
      {"an empty style reads as med", "", points, "Sensitivity", "1 - Specificity (False Positive Rate)",
       "1 - Specificity", true},
  };
  const auto run = testing::computed_run(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RocFigures figs = roc_figures(inputs(run, 10, c.view), c.data);
    EXPECT_EQ(figs.fig1.plot.y.label, c.y);
    EXPECT_EQ(figs.fig2.plot.y.label, c.y);
    EXPECT_EQ(figs.fig1.plot.x.label, c.x1);
    EXPECT_EQ(figs.fig2.plot.x.label, c.x2);
    // "Data" comes after the ellipses, while the list expected of figure 2 is the same with or
    // without a file.
    std::vector<std::string> fig1{"1%", "5%", kTen};
    if (c.data_curve) fig1.push_back("Data");
    EXPECT_EQ(legend_entries(figs.fig1), fig1);
    EXPECT_EQ(legend_entries(figs.fig2),
              (std::vector<std::string>{"1%", "5%", kTen, "k-(F₁, H₁)", "(F₁, H₁)"}));
    // Both legends are optional, so this must hold before the title is read through one of them.
    ASSERT_TRUE(figs.fig1.plot.legend && figs.fig2.plot.legend);
    EXPECT_EQ(figs.fig1.plot.legend->title, "k-ellipses");
  }
}

TEST(RocFigures, XAxisHasNoTickLabelAtZeroAndTheYAxisHas) {
  const RocFigures figs = roc_figures(inputs(testing::computed_run(10), 10), engine::UserRocData::none());
  for (const Figure* f : {&figs.fig1, &figs.fig2}) {
    const figure::Layout layout = figure::compute_layout(*f, 688, 600);
    EXPECT_EQ(texts_of(layout, figure::TextRole::x_tick_label),
              (std::vector<std::string>{"0.25", "0.50", "0.75", "1.00"}));
    // The two axes meet at the origin, where only the y axis writes its zero.
    EXPECT_EQ(texts_of(layout, figure::TextRole::y_tick_label),
              (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
    // The minor grid still runs along x = 0, under the y axis.
    EXPECT_EQ(layout.x_minor.front(), 0.0);
  }
}

TEST(RocFigures, AnEmptyTitleDrawsOneSpaceAndOthersStayAsGiven) {
  const auto run = testing::computed_run(4);
  // The first pair is spelled out in full because the type of the list is deduced from it; the
  // others convert to that type.
  for (const auto& [given, drawn] : {std::pair<std::string, std::string>{"", " "}, {" ", " "},
                                     {"  Two  spaces ", "  Two  spaces "}}) {
    RocFigureInputs in = inputs(run, 4);
    in.title = given;
    const RocFigures figs = roc_figures(in, engine::UserRocData::none());
    for (const Figure* f : {&figs.fig1, &figs.fig2}) {
      const figure::Layout layout = figure::compute_layout(*f, 600, 600);
      EXPECT_EQ(texts_of(layout, figure::TextRole::title), std::vector<std::string>{drawn}) << "'" << given << "'";
    }
  }
}

// `piece` repeated and cut to `chars` characters (UTF-8 sequences count once).
std::string title_of(std::string_view piece, std::size_t chars) {
  std::string out;
  std::size_t count = 0;
  // The index wraps around the piece, which must therefore not be empty. The loop ends only
  // through the break.
  for (std::size_t i = 0;; ++i) {
    const char c = piece[i % piece.size()];
    // UTF-8 continuation bytes have 10 as their top bits and are not counted. The break waits for
    // the lead byte after the last wanted character, so that character keeps its tail: with "é"
    // (two bytes) and chars = 1, the first byte raises count to 1, the second is copied, and the
    // next lead byte stops the loop. A combining accent counts as a character of its own.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && count++ == chars) break;
    out += c;
  }
  return out;
}

// A title of any length leaves the plot area where a short title has it; one
// too wide for the figure is drawn smaller and, past that, cut at a character
// with "…", always inside the figure. The window's canvas, the figure's own
// size and a wider saved figure.
TEST(RocFigures, ALongTitleNeverMovesThePlotArea) {
  const auto run = testing::computed_run(4);
  const std::string plain = "Heavy-rain warnings for the northern coast, winters 2001 to 2020, P = 15, Q = 35; ";
  // "é" as e and a combining accent: a cut between them would change the letter.
  const std::string marked = "Pr\u00e9vision de pluie forte, Ce\u0301vennes, F\u2081 \u2265 0,65; ";
  struct Case {
    const char* name;
    std::string title;
  };
  const Case cases[] = {
      {"80 characters", title_of(plain, 80)},
      {"97 characters", title_of(plain, 97)},
      {"500 characters", title_of(plain, 500)},
      {"500 characters with accents, combining marks and subscripts", title_of(marked, 500)},
  };
  // 10 pt at 100 pixels to the inch and 72 points to the inch, about 13.89 px. The upper limit
  // further down, 16 pt, is about 22.22 px by the same sum.
  const double min_size_px = 10.0 * 100.0 / 72.0;
  for (const auto& [w, h] : {std::pair{695, 600}, std::pair{600, 600}, std::pair{1000, 600}}) {
    // The reference layout is built from the same run and size, so the title is the only thing
    // that differs.
    RocFigureInputs short_in = inputs(run, 4);
    short_in.title = "ROC";
    const RocFigures short_figs = roc_figures(short_in, engine::UserRocData::none());
    const figure::Rect page{0, 0, static_cast<double>(w), static_cast<double>(h)};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w) + " x " + std::to_string(h));
      RocFigureInputs in = inputs(run, 4);
      in.title = c.title;
      const RocFigures figs = roc_figures(in, engine::UserRocData::none());
      for (const auto& [fig, short_fig] : {std::pair{&figs.fig1, &short_figs.fig1}, std::pair{&figs.fig2, &short_figs.fig2}}) {
        const figure::Layout layout = figure::compute_layout(*fig, w, h);
        const figure::Layout short_layout = figure::compute_layout(*short_fig, w, h);
        // Compared exactly, with no tolerance: the title must not enter the computation of the
        // plot area at all.
        EXPECT_EQ(layout.plot.x, short_layout.plot.x);
        EXPECT_EQ(layout.plot.y, short_layout.plot.y);
        EXPECT_EQ(layout.plot.w, short_layout.plot.w);
        EXPECT_EQ(layout.plot.h, short_layout.plot.h);
        const figure::PlacedText* title = nullptr;
        // The pointer refers into layout.texts and is good only while this layout lives, that is,
        // within this pass of the loop.
        for (const figure::PlacedText& t : layout.texts)
          if (t.role == figure::TextRole::title) title = &t;
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(page.contains(title->box)) << title->box.x << " .. " << title->box.right();
        // Pixel y grows downwards, so the title's bottom edge must not pass the top of the plot.
        EXPECT_LE(title->box.bottom(), layout.plot.y);
        EXPECT_GE(title->size_px, min_size_px - 1e-9);
        EXPECT_LE(title->size_px, 16.0 * 100.0 / 72.0 + 1e-9);
        // A title drawn whole, at whatever size within the limits, has nothing more to prove; the
        // checks below are for cut ones.
        if (title->text == c.title) continue;
        // Cut: the title's own start, whole characters, then "…".
        const std::string ellipsis = "…";
        // Strictly longer, so at least one byte of the title survives, and the subtraction in the
        // next line cannot wrap below zero.
        ASSERT_GT(title->text.size(), ellipsis.size());
        ASSERT_EQ(title->text.substr(title->text.size() - ellipsis.size()), ellipsis) << title->text;
        const std::string kept = title->text.substr(0, title->text.size() - ellipsis.size());
        EXPECT_EQ(c.title.compare(0, kept.size(), kept), 0) << title->text;
        // The first byte left out. If it were a continuation byte, the cut would have gone through
        // the middle of a character.
        const unsigned char next = static_cast<unsigned char>(c.title[kept.size()]);
        EXPECT_NE(next & 0xC0, 0x80) << "a character split: " << title->text;
        // U+0301 takes two bytes in UTF-8, hence the length 2. The check before this one cannot
        // catch such a cut, since the accent starts with a proper lead byte.
        EXPECT_NE(c.title.compare(kept.size(), 2, "\u0301"), 0) << "an accent parted from its letter";
        EXPECT_NEAR(title->size_px, min_size_px, 1e-9) << "cut only once shrinking is not enough";
      }
    }
  }
}

TEST(RocFigures, DataCurveRunsFromTheOriginThroughTheFilePointsToOneOne) {
  struct Case {
    const char* name;
    std::vector<double> x, y, drawn_x, drawn_y;
  };
  // The ends (0, 0) and (1, 1) are added without looking at the file, so a file that already has
  // them yields each twice: three points become five.
  const Case cases[] = {
      {"ends added", {0.2, 0.5}, {0.6, 0.9}, {0, 0.2, 0.5, 1}, {0, 0.6, 0.9, 1}},
      {"ends added even when the file has them", {0, 0.3, 1}, {0, 0.7, 1}, {0, 0, 0.3, 1, 1},
       {0, 0, 0.7, 1, 1}},
      {"file order kept, not sorted", {0.5, 0.1}, {0.2, 0.9}, {0, 0.5, 0.1, 1}, {0, 0.2, 0.9, 1}},
      {"a file without points draws the diagonal", {}, {}, {0, 1}, {0, 1}},
  };
  const auto run = testing::computed_run(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::SharedUserRocData file = engine::share(engine::UserRocData::points(c.x, c.y));
    const RocFigures figs = roc_figures(inputs(run, 4), file);
    const auto& data = labelled<figure::Polyline>(figs.fig1, "Data");
    std::vector<double> drawn_x, drawn_y;
    // Walks the curve as drawn, added ends included, which the file's own vectors do not contain.
    figure::for_each_point(data, [&](double x, double y) {
      drawn_x.push_back(x);
      drawn_y.push_back(y);
    });
    EXPECT_EQ(drawn_x, c.drawn_x);
    EXPECT_EQ(drawn_y, c.drawn_y);
    ASSERT_TRUE(data.shared.has_value());
    // Compares addresses, as equal values would also pass for a copy.
    EXPECT_EQ(data.shared->x.data(), file->x.data()) << "the file's points are shared, not copied";
    EXPECT_EQ(data.stroke.color, figure::colors::purple);
    EXPECT_EQ(data.stroke.width_pt, 1.0);
    EXPECT_EQ(data.stroke.style, figure::LineStyle::solid);
    EXPECT_EQ(data.marker_size_pt, 4.0);
    // Three ellipses, the k curve and the point make five; a sixth entry would be the data.
    EXPECT_EQ(legend_entries(figs.fig2).size(), 5u) << "figure 2 never shows the data";
  }
}

// Each curve draws its own table column, in its colour: a swapped column or
// colour would still give three plausible curves.
TEST(RocFigures, CurvesDrawTheirTableColumns) {
  const auto run = testing::computed_run(10);
  const RocFigures figs = roc_figures(inputs(run, 10), engine::UserRocData::none());
  // The table is held by reference into the run, so the run must outlive the cases.
  struct Case {
    const char* label;
    const engine::ResultTable& table;
    const char* x;
    const char* y;
    figure::Color color;
    figure::LineStyle style;
  };
  // The columns count against the levels: y3 is 1%, y2 is 5% and y1 is 10%, all over the same x1.
  const Case cases[] = {
      {"1%", run->out_CL, "x1", "y3", figure::colors::red, figure::LineStyle::solid},
      {"5%", run->out_CL, "x1", "y2", figure::colors::green, figure::LineStyle::solid},
      {"10%        ", run->out_CL, "x1", "y1", figure::colors::blue, figure::LineStyle::solid},
      {"k-(F₁, H₁)", run->out_k_F1H1, "x", "y", figure::colors::purple, figure::LineStyle::dashed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The k curve exists only in figure 2; the ellipses are checked in figure 1.
    const figure::Figure& f = std::string(c.label) == "k-(F₁, H₁)" ? figs.fig2 : figs.fig1;
    const auto& line = labelled<figure::Polyline>(f, c.label);
    EXPECT_EQ(line.x, c.table.doubles(c.x));
    EXPECT_EQ(line.y, c.table.doubles(c.y));
    EXPECT_EQ(line.stroke.color, c.color);
    EXPECT_EQ(line.stroke.width_pt, 0.7);
    EXPECT_EQ(line.stroke.style, c.style);
    EXPECT_FALSE(line.marker_size_pt);
  }
  // The marker takes its place from f1 and h1 of the inputs, not from a result table.
  const auto& point = labelled<figure::Markers>(figs.fig2, "(F₁, H₁)");
  EXPECT_EQ(point.x, std::vector<double>{0.65});
  EXPECT_EQ(point.y, std::vector<double>{0.75});
  EXPECT_EQ(point.color, figure::colors::purple);
  EXPECT_EQ(point.size_pt, 4.0);
}

// The 8 MB p-value column is shared, not copied, and the figures keep the
// run's results alive after the caller lets them go.
TEST(RocFigures, LatticeSharesTheRunsPValueColumn) {
  auto run = testing::computed_run(20);
  const std::vector<double>* z = &run->out_field.doubles("z");
  // A weak pointer sees whether the run still exists without keeping it alive itself.
  std::weak_ptr<const engine::RunResults> watch = run;
  RocFigures figs = roc_figures(inputs(run, 20), engine::UserRocData::none());
  // The inputs were a temporary and are gone by now, so after this reset only the figures can
  // still own the run.
  run.reset();
  EXPECT_FALSE(watch.expired());
  for (const Figure* f : {&figs.fig1, &figs.fig2}) {
    // The field must be the first artist, so that the curves are drawn over it; std::get throws if
    // another type stands there.
    const auto& field = std::get<figure::SquareField>(f->plot.artists.front());
    EXPECT_EQ(field.values.get(), z);
    // Resolution 20 has 21 nodes along a side, both 0 and 1 included, so node 7 lies at 7/20 =
    // 0.35.
    ASSERT_EQ(field.x.size(), 21u);
    EXPECT_EQ(field.x[7], 7.0 / 20);
    EXPECT_EQ(field.y, field.x);
    EXPECT_EQ(field.side_pt, 356.5 / 20);
  }
  // Assigning empty figures drops both at once; a holder left anywhere else would keep the run
  // from expiring.
  figs = RocFigures{};
  EXPECT_TRUE(watch.expired());
}

TEST(RocFigures, RefusesResultsThatDoNotMatchTheLattice) {
  const auto run = testing::computed_run(4);
  EXPECT_THROW(roc_figures(inputs(nullptr, 4), engine::UserRocData::none()), std::invalid_argument);
  EXPECT_THROW(roc_figures(inputs(run, 0), engine::UserRocData::none()), std::invalid_argument);
  // A lattice of resolution n has (n + 1)² nodes: the run for 4 has 25 rows where 5 would need 36.
  EXPECT_THROW(roc_figures(inputs(run, 5), engine::UserRocData::none()), std::invalid_argument);
  // A copy that can be changed, since the run itself is const. Dropping the last column, z, leaves
  // the coordinates without p-values.
  auto no_z = std::make_shared<engine::RunResults>(*run);
  no_z->out_field.columns.pop_back();
  EXPECT_THROW(roc_figures(inputs(no_z, 4), engine::UserRocData::none()), std::invalid_argument);
}

}  // namespace
}  // namespace tarvek::analysis

namespace tarvek::analysis {
namespace {

// Twenty curves (the most tarvek-batch compares): each keeps its points and
// label in order after the three ellipses, no two share colour and style, and
// the plot stays left of the colour bar although no legend sits beside it.
TEST(CompareFigure, CurvesInOrderEachInItsOwnColourAndStyleLeftOfTheBar) {
  std::vector<ComparedCurveLine> curves;
  // The middle point moves with i, so two curves swapped or given each other's label would fail
  // the comparison of x below.
  for (int i = 0; i < 20; ++i)
    curves.push_back({"s" + std::to_string(i) + ": AUC 0.7", {0.0, 0.01 * i, 1.0}, {0.0, 0.5, 1.0}});
  const figure::Figure f = compare_figure(inputs(testing::computed_run(8), 8), curves);
  std::vector<std::string> want = {"k-ellipse 1%", "k-ellipse 5%", "k-ellipse 10%"};
  for (const ComparedCurveLine& c : curves) want.push_back(c.label);
  EXPECT_EQ(legend_entries(f), want);
  // The colour is flattened to text so that the pair can be ordered in a set. Two curves that look
  // alike collapse into one entry and leave the set smaller than the list.
  std::set<std::pair<std::string, int>> looks;
  for (const ComparedCurveLine& c : curves) {
    const auto& line = labelled<figure::Polyline>(f, c.label);
    EXPECT_EQ(line.x, c.x);
    EXPECT_EQ(line.y, c.y);
    const figure::Color& k = line.stroke.color;
    looks.insert({std::to_string(k.r) + "," + std::to_string(k.g) + "," + std::to_string(k.b),
                  static_cast<int>(line.stroke.style)});
  }
  EXPECT_EQ(looks.size(), curves.size());
  ASSERT_TRUE(f.plot.legend.has_value());
  EXPECT_TRUE(f.plot.legend->frame);
  EXPECT_EQ(f.font_family, std::string(default_font_family));
  ASSERT_TRUE(f.color_bar.has_value());
  for (const auto& [w, h] : {std::pair{695, 600}, {1200, 900}}) {
    const figure::Layout layout = figure::compute_layout(f, w, h);
    ASSERT_TRUE(layout.color_bar.has_value());
    EXPECT_LT(layout.plot.right(), layout.color_bar->x) << w << " x " << h;
  }
  // Default inputs hold no results, and these are refused as they are by roc_figures.
  EXPECT_THROW(compare_figure(RocFigureInputs{}, curves), std::invalid_argument);
}

}  // namespace
}  // namespace tarvek::analysis
