#include "analysis/roc_figures.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvek::analysis {
namespace {

using figure::Color;
using figure::Polyline;
namespace colors = figure::colors;

// White at p-value 0, green at 0.25, blue at 0.5 and above.
figure::ColorRamp pvalue_ramp() {
  return figure::ColorRamp({{0.0, colors::white},
                            {0.25, Color::from_hex("#00CC00")},
                            {0.5, Color::from_hex("#0080FF")}});
}

struct AxisLabels {
  const char* y;
  const char* x;
};

// The "med" view names the x axis more fully in figure 1 than in figure 2.
AxisLabels axis_labels(std::string_view view_style, int figure_number) {
  if (view_style == "earth") return {"Hit Rate", "False Alarm Rate"};
  if (view_style == "math") return {"True Positive Rate (TPR)", "False Positive Rate (FPR)"};
  return {"Sensitivity", figure_number == 1 ? "1 - Specificity (False Positive Rate)" : "1 - Specificity"};
}

const std::vector<double>& column(const engine::ResultTable& table, std::string_view name) {
  try {
    return table.doubles(name);
  } catch (const std::exception&) {
    throw std::invalid_argument("the table " + table.name + " has no number column " + std::string(name));
  }
}

std::vector<double> eighths() {
  std::vector<double> v;
  for (int k = 0; k <= 8; ++k) v.push_back(k / 8.0);
  return v;
}

void set_frame(figure::PlotArea& pa, const std::string& title, AxisLabels labels) {
  pa.x.limits = {0.0, 1.0};
  pa.y.limits = {0.0, 1.0};
  // The origin carries only the y axis's tick label.
  pa.x.major.positions = {0.25, 0.5, 0.75, 1.0};
  pa.y.major.positions = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (figure::Axis* axis : {&pa.x, &pa.y}) {
    axis->minor.positions = eighths();
    axis->major.grid = true;
    axis->major.grid_line = {colors::grey, 0.5, figure::LineStyle::solid};
    axis->minor.grid = true;
    axis->minor.grid_line = {colors::lightgrey, 0.5, figure::LineStyle::solid};
    axis->label_size_pt = 12.0;
  }
  pa.tick_direction = figure::TickDirection::in;
  pa.tick_color = colors::grey;
  pa.tick_label_color = colors::grey;
  pa.spines.left_pt = 0.2;
  pa.spines.right_pt = 0.4;
  pa.spines.bottom_pt = 0.4;
  pa.spines.top_pt = 0.2;
  pa.title = {title.empty() ? std::string(" ") : title, 16.0, 15.0};
  pa.y.label = labels.y;
  pa.y.label_pad_pt = 10.0;
  pa.x.label = labels.x;
  pa.x.label_pad_pt = 15.0;
}

// The lattice points as squares of 356.5/N points, N of them spanning about
// 4.95 inches; they grow to the lattice step where the plot area is wider,
// so that no hairline of background shows between them.
figure::SquareField lattice_squares(const RocFigureInputs& in) {
  const engine::ResultTable& field_table = in.results->out_field;
  const std::vector<double>& z = column(field_table, "z");
  const std::size_t side = static_cast<std::size_t>(in.n) + 1;
  if (z.size() != side * side)
    throw std::invalid_argument("out_field has " + std::to_string(z.size()) + " rows, not (N + 1)^2 for N = " +
                                std::to_string(in.n));
  figure::SquareField field;
  field.x.reserve(side);
  for (int k = 0; k <= in.n; ++k) field.x.push_back(static_cast<double>(k) / in.n);
  field.y = field.x;
  // The z column is already in the field's x-major order: share it, keeping the run alive.
  field.values = std::shared_ptr<const std::vector<double>>(in.results, &z);
  field.side_pt = 356.5 / in.n;
  field.cover_steps = true;
  field.ramp = pvalue_ramp();
  return field;
}

figure::ColorBar pvalue_bar() {
  figure::ColorBar bar;
  bar.area = {0.833, 0.465, 0.03, 0.3};
  bar.ramp = pvalue_ramp();
  bar.range = {0.0, 0.5};
  bar.reversed = true;
  bar.label = "p-value";
  bar.label_size_pt = 12.0;
  bar.label_pad_pt = 10.0;
  bar.label_y = 1.15;
  const char* texts[] = {"- 50%", "- 40%", "- 30%", "- 20%", "- 10%", "- 0%"};
  for (int i = 0; i <= 5; ++i) bar.texts.push_back({i / 10.55, texts[i]});
  return bar;
}

Polyline line(std::vector<double> x, std::vector<double> y, Color color, double width, std::string label,
              figure::LineStyle style = figure::LineStyle::solid) {
  Polyline p;
  p.x = std::move(x);
  p.y = std::move(y);
  p.stroke = {color, width, style};
  p.label = std::move(label);
  return p;
}

// 1 %, 5 %, 10 %, in this order.
void add_critical_ellipses(figure::PlotArea& pa, const engine::ResultTable& out_cl) {
  const std::vector<double>& x1 = column(out_cl, "x1");
  pa.artists.push_back(line(x1, column(out_cl, "y3"), colors::red, 0.7, "1%"));
  pa.artists.push_back(line(x1, column(out_cl, "y2"), colors::green, 0.7, "5%"));
  pa.artists.push_back(line(x1, column(out_cl, "y1"), colors::blue, 0.7, "10%        "));
}

// The curve the data AUC integrates: both ends added, even when the file
// has them. The file's points are shared, not copied.
Polyline data_curve(const engine::SharedUserRocData& data) {
  Polyline curve = line({0.0, 1.0}, {0.0, 1.0}, colors::purple, 1.0, "Data");
  curve.shared = figure::SharedPoints{data, data->x, data->y};
  curve.shared_after = 1;
  curve.marker_size_pt = 4.0;
  return curve;
}

figure::Legend k_ellipse_legend() {
  figure::Legend legend;
  legend.title = "k-ellipses";
  legend.title_size_pt = 12.0;
  legend.anchor = {1.02, 0.41};
  legend.border_axes_pad = 0.0;
  legend.frame = false;
  legend.entry_spacing = 1.0;
  legend.marker_scale = 1.5;
  legend.sample_line_width_pt = 2.0;
  legend.align = figure::LegendAlign::left;
  return legend;
}

// What both figures share: frame, lattice, colour bar and critical ellipses.
figure::Figure base_figure(const RocFigureInputs& in, int figure_number, const figure::SquareField& squares) {
  figure::Figure f;
  f.width_in = 6.0;
  f.height_in = 6.0;
  f.dpi = 100.0;
  f.font_family = in.font_family;
  set_frame(f.plot, in.title, axis_labels(in.view_style, figure_number));
  f.plot.artists.push_back(squares);
  f.color_bar = pvalue_bar();
  add_critical_ellipses(f.plot, in.results->out_CL);
  return f;
}

// Away from the ellipses' red, green and blue and the field's green and blue.
const Color curve_colors[] = {colors::purple,           Color::from_hex("#E07000"), colors::black,
                              Color::from_hex("#8B4513"), Color::from_hex("#D02090"), Color::from_hex("#808000"),
                              Color::from_hex("#2F4F4F")};
const figure::LineStyle curve_styles[] = {figure::LineStyle::solid, figure::LineStyle::dashed,
                                          figure::LineStyle::dotted, figure::LineStyle::dash_dot};

// The box's upper edge, from a row of about 17 points in a plot about 330
// points tall: its lower edge then sits just above the x axis.
figure::Legend compared_legend(std::size_t rows) {
  figure::Legend legend;
  legend.anchor = {0.30, std::min(0.98, 0.03 + (17.0 * static_cast<double>(rows) + 8.0) / 330.0)};
  legend.frame = true;
  legend.border_axes_pad = 0.0;
  legend.sample_line_width_pt = 1.5;
  return legend;
}

}  // namespace

figure::Figure compare_figure(const RocFigureInputs& in, const std::vector<ComparedCurveLine>& curves) {
  if (!in.results) throw std::invalid_argument("no run results to draw");
  if (in.n < 1) throw std::invalid_argument("the lattice resolution N must be at least 1");
  figure::Figure f = base_figure(in, 1, lattice_squares(in));
  // The ellipses' entries name what they are: this legend lists curves too.
  const char* ellipse_names[] = {"k-ellipse 1%", "k-ellipse 5%", "k-ellipse 10%"};
  std::size_t e = 0;
  for (figure::Artist& a : f.plot.artists)
    if (auto* l = std::get_if<Polyline>(&a); l && !l->label.empty()) l->label = ellipse_names[e++];
  // 7 colours and 4 styles: their pairs repeat only after 28 curves.
  for (std::size_t i = 0; i < curves.size(); ++i)
    f.plot.artists.push_back(line(curves[i].x, curves[i].y, curve_colors[i % std::size(curve_colors)], 1.5,
                                  curves[i].label, curve_styles[i % std::size(curve_styles)]));
  f.plot.legend = compared_legend(curves.size() + 3);
  // Where figure 1's legend beside the plot ends it: left of the colour bar.
  f.plot.right_max = 0.82;
  return f;
}

RocFigures roc_figures(const RocFigureInputs& in, const engine::UserRocData& user_data) {
  return roc_figures(in, engine::share(user_data));
}

RocFigures roc_figures(const RocFigureInputs& in, const engine::SharedUserRocData& user_data) {
  if (!in.results) throw std::invalid_argument("no run results to draw");
  if (in.n < 1) throw std::invalid_argument("the lattice resolution N must be at least 1");
  const figure::SquareField squares = lattice_squares(in);

  RocFigures out{base_figure(in, 1, squares), base_figure(in, 2, squares)};
  if (user_data && user_data->has_points()) out.fig1.plot.artists.push_back(data_curve(user_data));

  const engine::ResultTable& k_f1h1 = in.results->out_k_F1H1;
  out.fig2.plot.artists.push_back(line(column(k_f1h1, "x"), column(k_f1h1, "y"), colors::purple, 0.7,
                                       "k-(F₁, H₁)", figure::LineStyle::dashed));
  figure::Markers point;
  point.x = {in.f1};
  point.y = {in.h1};
  point.color = colors::purple;
  point.size_pt = 4.0;
  point.label = "(F₁, H₁)";
  out.fig2.plot.artists.push_back(std::move(point));

  out.fig1.plot.legend = k_ellipse_legend();
  out.fig2.plot.legend = k_ellipse_legend();
  return out;
}

}  // namespace tarvek::analysis
