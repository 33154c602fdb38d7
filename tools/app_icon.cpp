/*
 * Composes the icon as an ordinary figure and saves it once for each PNG size and once as SVG. One
 * null distribution supplies both the p-values of the coloured field and the critical AUCs from
 * which the ellipses get their k. The field is added first, so it lies under the ellipses and can
 * be found again at the front when its square size is set from the finished layout.
 */
#include "app_icon.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/k_ellipse.h"
#include "engine/null_distribution.h"
#include "figure/layout.h"
#include "figure/save.h"

namespace tarvek::tools {

namespace {

constexpr std::int64_t P = 10, Q = 10;
constexpr int lattice = 32;  // squares per side of the field

const figure::Color frame = figure::Color::from_hex("#053740");

figure::ColorRamp pvalue_ramp() {
  return figure::ColorRamp({{0.0, figure::colors::white},
                            {0.25, figure::Color::from_hex("#00CC00")},
                            {0.5, figure::Color::from_hex("#0080FF")}});
}

figure::SquareField field(const engine::NullDistribution& dist) {
  figure::SquareField f;
  // Columns half a step off the rows: no square is centred on the diagonal,
  // where rounding would speckle the exact p-values.
  for (int i = 0; i < lattice; ++i) f.x.push_back((i + 0.5) / lattice);
  // Both ends are included, giving 33 rows against 32 columns.
  for (int j = 0; j <= lattice; ++j) f.y.push_back(static_cast<double>(j) / lattice);
  auto values = std::make_shared<std::vector<double>>();
  // Values are stored column by column: the one for column i and row j is at i * 33 + j.
  for (double x : f.x)
    for (double y : f.y) values->push_back(engine::calc_p_value(dist, engine::calc_auc(x, y, P, Q)));
  f.values = std::move(values);
  f.ramp = pvalue_ramp();
  return f;
}

figure::Polyline ellipse(double k, figure::Color colour, double width_pt) {
  figure::Polyline line;
  for (int i = 0; i <= 200; ++i) {
    const double x = i / 200.0;
    line.x.push_back(x);
    line.y.push_back(engine::calc_ellipse_y(x, k, P, Q));
  }
  line.stroke = {colour, width_pt, figure::LineStyle::solid};
  return line;
}

}  // namespace

figure::Figure app_icon_figure(int size_px) {
  figure::Figure f;
  f.width_in = 1.0;
  f.height_in = 1.0;
  // The figure is one inch wide, so the dpi equals the width in pixels. A 3 pt spine is 3/72 of
  // the icon: 2 px at 48, about 10.7 px at 256.
  f.dpi = size_px;
  f.background = figure::colors::transparent;
  f.layout_pad_pt = 3.0;
  figure::PlotArea& pa = f.plot;
  pa.x.limits = {0.0, 1.0};
  pa.y.limits = {0.0, 1.0};
  pa.spines = {3.0, 3.0, 3.0, 3.0, frame};
  const auto dist = engine::calc_null_distribution(P, Q);
  pa.artists.push_back(field(dist));
  const figure::Color colours[] = {figure::colors::blue, figure::colors::green, figure::colors::red};
  // Entries 1 to 3 are used, hence l - 1 for the colour.
  for (int l = 1; l <= 3; ++l)
    pa.artists.push_back(ellipse(engine::calc_k_for_auc(dist.auccr[l], P, Q), colours[l - 1], 2.5));
  // Squares exactly one lattice step wide, whatever the plot's size in pixels.
  const figure::Layout layout = figure::compute_layout(f, size_px, size_px);
  // Turns pixels into points: a plot 160 px wide gives 5 px per square, about 1.41 pt at 256 dpi.
  std::get<figure::SquareField>(pa.artists.front()).side_pt = layout.plot.w / lattice / layout.px_per_pt;
  return f;
}

void make_app_icons(const std::filesystem::path& folder) {
  for (int size : {48, 128, 256})
    figure::save(app_icon_figure(size), folder / ("tarvek-" + std::to_string(size) + ".png"));
  figure::save(app_icon_figure(256), folder / "tarvek.svg");
}

}  // namespace tarvek::tools
