/*
 * Expresses fields, markers and polylines through the core drawing calls, for backends without
 * faster ways of their own. A field is planned one axis at a time: if both axes are evenly spaced,
 * it becomes a small image with one pixel per visible cell, plus strips where the last column or
 * row shows more than its cell. If either axis is uneven, the whole field is rasterised and placed
 * as a single image. Every clip pushed on the way is popped before returning.
 */
#include "figure/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "figure/marker_stamps.h"
#include "figure/square_field_raster.h"

namespace tarvek::figure {

namespace {

// One axis of a field with evenly spaced centres, as seen in device space.
// With squares drawn in index order, index k stays visible over one pitch
// next to its trailing edge (the next square hides the rest), so image
// pixel m, one pitch wide from `origin`, shows index `index[m]`; only the
// last index keeps its whole side, drawn again as a strip.
struct AxisPlan {
  // While this is false the other members mean nothing and the field must be resampled.
  bool even = false;
  double origin = 0.0;
  double pitch = 0.0;
  std::vector<int> index;           // visible indices in ascending device order
  bool last_visible = false;
  double last_lo = 0.0;             // the last index's whole square
  std::vector<std::pair<double, double>> stripes;  // squares' extents when they leave gaps
};

// Tests the spacing first, then collects the squares that reach between lo and hi. For centres 10,
// 20, 30 and side 14 the pitch is 10 and the origin 3, so the indices show at 3 to 13, 13 to 23
// and 23 to 33, while the last whole square runs on to 37.
AxisPlan plan_axis(const std::vector<double>& c, double side, double lo, double hi) {
  AxisPlan plan;
  const std::size_t n = c.size();
  const double half = side / 2;
  if (n == 0 || !(side > 0.0)) return plan;
  const double step = n > 1 ? (c[n - 1] - c[0]) / static_cast<double>(n - 1) : side;
  if (!std::isfinite(step) || step == 0.0) return plan;
  // The drift allowed from the ideal position is a millionth of a step, or of a pixel for steps
  // below one. The negated comparison below also turns away centres that are NaN.
  const double tol = 1e-6 * std::max(1.0, std::abs(step));
  for (std::size_t k = 0; k < n; ++k)
    if (!(std::abs(c[k] - (c[0] + step * static_cast<double>(k))) <= tol)) return plan;
  plan.even = true;
  plan.pitch = std::abs(step);

  std::vector<int> seen;
  for (std::size_t k = 0; k < n; ++k)
    if (c[k] + half > lo && c[k] - half < hi) seen.push_back(static_cast<int>(k));
  // An even plan with no indices tells the caller that nothing of the field is in view.
  if (seen.empty()) return plan;
  const int k0 = seen.front(), k1 = seen.back();
  if (step > 0) {
    for (int k = k0; k <= k1; ++k) plan.index.push_back(k);
    plan.origin = c[static_cast<std::size_t>(k0)] - half;
  } else {
    for (int k = k1; k >= k0; --k) plan.index.push_back(k);
    // With falling centres the trailing edge is the upper one. Centres 30, 20, 10 with side 14
    // give 10 + 7 - 10 = 7, so the last index shows from 7 to 17.
    plan.origin = c[static_cast<std::size_t>(k1)] + half - plan.pitch;
  }
  // The last square needs a strip only if its side differs from the pitch; a lone centre has its
  // side as pitch and never does.
  plan.last_visible = static_cast<std::size_t>(k1) == n - 1 && n > 1 &&
                      std::abs(side - plan.pitch) > 1e-9 * plan.pitch;
  plan.last_lo = c[n - 1] - half;
  if (side < plan.pitch) {
    for (int k : seen) plan.stripes.push_back({c[static_cast<std::size_t>(k)] - half, c[static_cast<std::size_t>(k)] + half});
  }
  return plan;
}

Raster field_image(const std::vector<int>& cols, const std::vector<int>& rows,
                   const FieldGeometry& f) {
  Raster img;
  img.width = static_cast<int>(cols.size());
  img.height = static_cast<int>(rows.size());
  img.rgba.resize(cols.size() * rows.size() * 4);
  const std::size_t ny = f.cy.size();
  const double* values = f.values->data();
  for (std::size_t m = 0; m < cols.size(); ++m) {
    // Values are stored column after column, so a column starts at its index times the row count,
    // whereas the image is filled row-major.
    const double* column = values + static_cast<std::size_t>(cols[m]) * ny;
    for (std::size_t q = 0; q < rows.size(); ++q) {
      const Color c = f.ramp->at(column[rows[q]]);
      c.put_rgba(&img.rgba[(q * cols.size() + m) * 4]);
    }
  }
  return img;
}

// Irregular lattices: rasterise the clip rectangle at four times the device
// resolution (at most 4096 pixels a side) and place that one image.
void embed_resampled(Renderer& r, const FieldGeometry& f) {
  // A clip of 2000 x 500 gets the scale 4096 / 2000 = 2.048 and so an image of 4096 x 1024.
  const double scale = std::min(4.0, 4096.0 / std::max({f.clip.w, f.clip.h, 1.0}));
  const int w = std::max(1, static_cast<int>(std::ceil(f.clip.w * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(f.clip.h * scale)));
  FieldGeometry g = f;
  for (double& x : g.cx) x = (x - f.clip.x) * scale;
  for (double& y : g.cy) y = (y - f.clip.y) * scale;
  g.side = f.side * scale;
  g.clip = {0, 0, f.clip.w * scale, f.clip.h * scale};
  std::vector<std::uint32_t> buf(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  rasterize_square_field(g, buf.data(), w, h, w);
  // Rounding up can make the image slightly larger than the clip. Dividing by the scale keeps its
  // pixels true to size, and the clip pushed by the caller trims the excess.
  r.image(detail::from_argb32(buf.data(), w, h, w),
          {f.clip.x, f.clip.y, w / scale, h / scale}, false);
}

Path stripes_path(const std::vector<std::pair<double, double>>& stripes, bool vertical,
                  const Rect& clip) {
  Path p;
  for (const auto& [a, b] : stripes) {
    if (vertical)
      p.add_rect({a, clip.y, b - a, clip.h});
    else
      p.add_rect({clip.x, a, clip.w, b - a});
  }
  return p;
}

}  // namespace

// Passing the object itself sends the core calls to the backend's own overrides.
void Renderer::square_field(const FieldGeometry& field) { embed_square_field(*this, field); }

void Renderer::markers(const MarkerSet& markers) { fill_markers(*this, markers); }

void Renderer::polyline(const std::vector<std::vector<Point>>& runs, const Pen& pen) {
  stroke(polyline_path(runs), pen);
}

// Counts the points first so that the path reserves once. Empty runs are skipped, and a run of one
// point leaves just a move.
Path polyline_path(const std::vector<std::vector<Point>>& runs) {
  std::size_t points = 0;
  for (const std::vector<Point>& run : runs) points += run.size();
  Path path;
  path.reserve(points);
  for (const std::vector<Point>& run : runs) {
    if (run.empty()) continue;
    path.move_to(run.front());
    for (std::size_t k = 1; k < run.size(); ++k) path.line_to(run[k]);
  }
  return path;
}

void fill_markers(Renderer& r, const MarkerSet& m) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(m.radius > 0.0)) return;
  const Rect& c = m.clip;
  std::unordered_set<std::uint64_t> drawn;
  Path dots;
  for (const Point& centre : m.centres) {
    if (!(centre.x > c.x - m.radius && centre.x < c.right() + m.radius && centre.y > c.y - m.radius &&
          centre.y < c.bottom() + m.radius))
      continue;  // cannot reach the clip, or not finite
    // Snapping comes before the duplicate test, so centres that fall on the same grid position
    // count as one.
    const Point p = snap_to_marker_grid(centre);
    // Grid steps relative to the clip fit 32 bits each for any figure size.
    const auto gx = static_cast<std::uint32_t>(static_cast<std::int64_t>((p.x - c.x + m.radius) * marker_grid));
    const auto gy = static_cast<std::uint32_t>(static_cast<std::int64_t>((p.y - c.y + m.radius) * marker_grid));
    // The two grid steps share one 64-bit key, x in the upper half and y in the lower; a circle is
    // added only when its key is new.
    if (drawn.insert(std::uint64_t{gx} << 32 | gy).second) dots.add_circle(p, m.radius);
  }
  if (!dots.empty()) r.fill(dots, m.color);
}

void embed_square_field(Renderer& r, const FieldGeometry& f) {
  // These checks stand before the first push, so returning here leaves the clips balanced. Too few
  // values would make the image code read past their end.
  if (f.cx.empty() || f.cy.empty() || f.values == nullptr || f.ramp == nullptr) return;
  if (f.values->size() < f.cx.size() * f.cy.size()) return;
  Path clip;
  clip.add_rect(f.clip);
  r.push_clip(clip);
  const AxisPlan px = plan_axis(f.cx, f.side, f.clip.x, f.clip.right());
  const AxisPlan py = plan_axis(f.cy, f.side, f.clip.y, f.clip.bottom());
  if (!px.even || !py.even) {
    embed_resampled(r, f);
    r.pop_clip();
    return;
  }
  if (px.index.empty() || py.index.empty()) {
    r.pop_clip();
    return;
  }
  int pushed = 0;
  // Squares smaller than the pitch leave gaps. The column and row bands are pushed as separate
  // clips, and where they intersect only the squares themselves remain.
  if (!px.stripes.empty()) {
    r.push_clip(stripes_path(px.stripes, true, f.clip));
    ++pushed;
  }
  if (!py.stripes.empty()) {
    r.push_clip(stripes_path(py.stripes, false, f.clip));
    ++pushed;
  }
  const double wx = px.pitch * static_cast<double>(px.index.size());
  const double wy = py.pitch * static_cast<double>(py.index.size());
  r.image(field_image(px.index, py.index, f), {px.origin, py.origin, wx, wy}, false);
  const int last_col = static_cast<int>(f.cx.size()) - 1;
  const int last_row = static_cast<int>(f.cy.size()) - 1;
  if (px.last_visible)
    r.image(field_image({last_col}, py.index, f), {px.last_lo, py.origin, f.side, wy}, false);
  if (py.last_visible)
    r.image(field_image(px.index, {last_row}, f), {px.origin, py.last_lo, wx, f.side}, false);
  // The strips are one side thick but only whole pitches long, so with side 14 and pitch 10 on
  // both axes neither reaches the outer 4 x 4 pixels of the last square. It is drawn whole here,
  // provided that both its column and its row are in view.
  if (px.last_visible || py.last_visible) {
    // The index lists are searched because last_visible is also false for an axis whose last index
    // is in view but needs no strip.
    const bool col_seen = std::find(px.index.begin(), px.index.end(), last_col) != px.index.end();
    const bool row_seen = std::find(py.index.begin(), py.index.end(), last_row) != py.index.end();
    if (col_seen && row_seen)
      r.image(field_image({last_col}, {last_row}, f),
              {f.cx.back() - f.side / 2, f.cy.back() - f.side / 2, f.side, f.side}, false);
  }
  for (int k = 0; k < pushed; ++k) r.pop_clip();
  r.pop_clip();
}

}  // namespace tarvek::figure
