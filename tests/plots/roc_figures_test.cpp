/*
 * Checks the two ROC figures as data: their labels, artists, colours and laid-out texts, without
 * drawing them. A computed run goes through inputs() into roc_figures() together with the user's
 * data, and small helpers pick artists out by label or texts by role. The first figure can carry
 * the user's curve; the second adds the k curve and the (F₁, H₁) point. The lattice size given in
 * the inputs has to match the one the run was computed for. The last tests cover who keeps the
 * results alive and which inputs are refused.
 */
#include "plots/roc_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure/layout.h"
#include "plots/run_results.h"

namespace tarvek::plots {
namespace {

using figure::Figure;

// Labels come out in the order of the artists, so comparing whole lists checks the order as well.
// Artists without a label, and kinds other than lines and markers, are passed over.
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

// Returns a reference into the figure, so the figure must outlive it. The first artist of the
// asked type with this label wins.
template <class T>
const T& labelled(const Figure& f, const std::string& label) {
  for (const figure::Artist& a : f.plot.artists)
    if (const auto* x = std::get_if<T>(&a); x && x->label == label) return *x;
  // A missing curve ends the test with its label in the message instead of giving a null to check
  // at each use.
  throw std::out_of_range("no artist labelled " + label);
}

// Keeps the layout's order, so tick labels can be compared as one list.
std::vector<std::string> texts_of(const figure::Layout& layout, figure::TextRole role) {
  std::vector<std::string> out;
  for (const figure::PlacedText& t : layout.texts)
    if (t.role == role) out.push_back(t.text);
  return out;
}

// The value of n has to be the one the run was computed with. The pair 0.65 and 0.75 comes back as
// the single marker of figure 2.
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
    bool data_curve;
  };
  const auto points = engine::UserRocData::points({0.2, 0.5}, {0.6, 0.9});
  // Only real points give a data curve; no file and a failed file both leave it out. Style names
  // are matched by exact case, so "Earth" gets the med labels.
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
  // One run serves all the cases, since the style and the user's data are all that change between
  // them.
  const auto run = testing::computed_run(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RocFigures figs = roc_figures(inputs(run, 10, c.view), c.data);
    EXPECT_EQ(figs.fig1.plot.y.label, c.y);
    EXPECT_EQ(figs.fig2.plot.y.label, c.y);
    EXPECT_EQ(figs.fig1.plot.x.label, c.x1);
    EXPECT_EQ(figs.fig2.plot.x.label, c.x2);
    // The user's curve comes last, after the three ellipses.
    std::vector<std::string> fig1{"1%", "5%", kTen};
    if (c.data_curve) fig1.push_back("Data");
    EXPECT_EQ(legend_entries(figs.fig1), fig1);
    // The same five entries are expected in each case, whatever the user's data.
    EXPECT_EQ(legend_entries(figs.fig2),
              (std::vector<std::string>{"1%", "5%", kTen, "k-(F₁, H₁)", "(F₁, H₁)"}));
    // An assertion that stops the test, because the next line dereferences the legend.
    ASSERT_TRUE(figs.fig1.plot.legend && figs.fig2.plot.legend);
    EXPECT_EQ(figs.fig1.plot.legend->title, "k-ellipses");
  }
}

TEST(RocFigures, XAxisHasNoTickLabelAtZeroAndTheYAxisHas) {
  const RocFigures figs = roc_figures(inputs(testing::computed_run(10), 10), engine::UserRocData::none());
  for (const Figure* f : {&figs.fig1, &figs.fig2}) {
    const figure::Layout layout = figure::compute_layout(*f, 688, 600);
    // The list starts at 0.25: the label at zero is left out on this axis alone.
    EXPECT_EQ(texts_of(layout, figure::TextRole::x_tick_label),
              (std::vector<std::string>{"0.25", "0.50", "0.75", "1.00"}));
    EXPECT_EQ(texts_of(layout, figure::TextRole::y_tick_label),
              (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
    // The minor grid still runs along x = 0, under the y axis.
    EXPECT_EQ(layout.x_minor.front(), 0.0);
  }
}

TEST(RocFigures, AnEmptyTitleDrawsOneSpaceAndOthersStayAsGiven) {
  const auto run = testing::computed_run(4);
  // An empty title becomes one space, while leading, inner and trailing spaces are kept as they
  // are.
  for (const auto& [given, drawn] : {std::pair<std::string, std::string>{"", " "}, {" ", " "},
                                     {"  Two  spaces ", "  Two  spaces "}}) {
    RocFigureInputs in = inputs(run, 4);
    in.title = given;
    const RocFigures figs = roc_figures(in, engine::UserRocData::none());
    for (const Figure* f : {&figs.fig1, &figs.fig2}) {
      const figure::Layout layout = figure::compute_layout(*f, 600, 600);
      // Comparing with a one-element list also demands that each figure has exactly one title
      // text, even for an empty title.
      EXPECT_EQ(texts_of(layout, figure::TextRole::title), std::vector<std::string>{drawn}) << "'" << given << "'";
    }
  }
}

TEST(RocFigures, DataCurveRunsFromTheOriginThroughTheFilePointsToOneOne) {
  struct Case {
    const char* name;
    std::vector<double> x, y, drawn_x, drawn_y;
  };
  // The points (0, 0) and (1, 1) are put around the file's points without looking at them. So x
  // values 0, 0.3, 1 are drawn as 0, 0, 0.3, 1, 1, and an empty file leaves just the two ends.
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
    const RocFigures figs = roc_figures(inputs(run, 4), engine::UserRocData::points(c.x, c.y));
    const auto& data = labelled<figure::Polyline>(figs.fig1, "Data");
    EXPECT_EQ(data.x, c.drawn_x);
    EXPECT_EQ(data.y, c.drawn_y);
    EXPECT_EQ(data.stroke.color, figure::colors::purple);
    EXPECT_EQ(data.stroke.width_pt, 1.0);
    EXPECT_EQ(data.stroke.style, figure::LineStyle::solid);
    // The user's curve has a marker at its points, unlike the curves taken from the tables.
    EXPECT_EQ(data.marker_size_pt, 4.0);
    // Five is the three ellipses, the k curve and the point.
    EXPECT_EQ(legend_entries(figs.fig2).size(), 5u) << "figure 2 never shows the data";
  }
}

// Each curve draws its own table column, in its colour: a swapped column or
// colour would still give three plausible curves.
TEST(RocFigures, CurvesDrawTheirTableColumns) {
  const auto run = testing::computed_run(10);
  const RocFigures figs = roc_figures(inputs(run, 10), engine::UserRocData::none());
  // The table is held by reference, so the run has to outlive the cases.
  struct Case {
    const char* label;
    const engine::ResultTable& table;
    const char* x;
    const char* y;
    figure::Color color;
    figure::LineStyle style;
  };
  // The columns run against the percentages: y3 belongs to 1% and y1 to 10%. All three share the
  // column x1.
  const Case cases[] = {
      {"1%", run->out_CL, "x1", "y3", figure::colors::red, figure::LineStyle::solid},
      {"5%", run->out_CL, "x1", "y2", figure::colors::green, figure::LineStyle::solid},
      {"10%        ", run->out_CL, "x1", "y1", figure::colors::blue, figure::LineStyle::solid},
      {"k-(F₁, H₁)", run->out_k_F1H1, "x", "y", figure::colors::purple, figure::LineStyle::dashed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The k curve is looked up in figure 2, the ellipses in figure 1.
    const figure::Figure& f = std::string(c.label) == "k-(F₁, H₁)" ? figs.fig2 : figs.fig1;
    const auto& line = labelled<figure::Polyline>(f, c.label);
    // Compares the whole column exactly, so a dropped, reordered or rounded value fails.
    EXPECT_EQ(line.x, c.table.doubles(c.x));
    EXPECT_EQ(line.y, c.table.doubles(c.y));
    EXPECT_EQ(line.stroke.color, c.color);
    EXPECT_EQ(line.stroke.width_pt, 0.7);
    EXPECT_EQ(line.stroke.style, c.style);
    // The marker size is optional, and unset here: a plain line without dots.
    EXPECT_FALSE(line.marker_size_pt);
  }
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
  // The address is kept, not the values: a copy would hold equal numbers at another place.
  const std::vector<double>* z = &run->out_field.doubles("z");
  // A weak pointer sees whether the results still exist without keeping them alive itself.
  std::weak_ptr<const engine::RunResults> watch = run;
  RocFigures figs = roc_figures(inputs(run, 20), engine::UserRocData::none());
  // Drops the test's own reference, so from here only the figures can hold the results.
  run.reset();
  EXPECT_FALSE(watch.expired());
  for (const Figure* f : {&figs.fig1, &figs.fig2}) {
    // The lattice has to be the first artist in both figures; std::get throws if another kind
    // stands there.
    const auto& field = std::get<figure::SquareField>(f->plot.artists.front());
    EXPECT_EQ(field.values.get(), z);
    // Twenty steps make 21 nodes from 0 to 1. The size is asserted first because the next line
    // reads an element.
    ASSERT_EQ(field.x.size(), 21u);
    // The comparison is exact: node 7 must equal 7.0 / 20, and adding up steps of 1/20 could
    // differ in the last bits.
    EXPECT_EQ(field.x[7], 7.0 / 20);
    EXPECT_EQ(field.y, field.x);
    // The side shrinks as the lattice grows: 356.5 / 20 is 17.825 points.
    EXPECT_EQ(field.side_pt, 356.5 / 20);
  }
  // Emptying the figures must let go of the last reference; any other holder would keep the
  // results from expiring.
  figs = RocFigures{};
  EXPECT_TRUE(watch.expired());
}

TEST(RocFigures, RefusesResultsThatDoNotMatchTheLattice) {
  const auto run = testing::computed_run(4);
  EXPECT_THROW(roc_figures(inputs(nullptr, 4), engine::UserRocData::none()), std::invalid_argument);
  EXPECT_THROW(roc_figures(inputs(run, 0), engine::UserRocData::none()), std::invalid_argument);
  // A run for 4 has five nodes a side, while an n of 5 asks for six.
  EXPECT_THROW(roc_figures(inputs(run, 5), engine::UserRocData::none()), std::invalid_argument);
  // The change is made on a copy, so the run itself keeps all its columns.
  auto no_z = std::make_shared<engine::RunResults>(*run);
  no_z->out_field.columns.pop_back();
  EXPECT_THROW(roc_figures(inputs(no_z, 4), engine::UserRocData::none()), std::invalid_argument);
}

}  // namespace
}  // namespace tarvek::plots
