/*
 * Draws paths, text, images, square fields and markers through one cairo context. Ordinary drawing
 * uses cairo calls that work on whatever surface the context has; when plain_image_target finds an
 * untransformed ARGB32 image, heavy work goes to our own pixel code instead. There, dense undashed
 * lines and suitable markers become an A8 coverage layer, painted once through the colour as a
 * mask, while a square field is written straight into the target's memory. Clips are saved cairo
 * states, so each push_clip needs a matching pop_clip, in nested order.
 */
#include "figure/cairo_renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "figure/cairo_handles.h"
#include "figure/coverage_memo.h"
#include "figure/dense_lines.h"
#include "figure/draw_progress.h"
#include "figure/line_coverage.h"
#include "figure/marker_stamps.h"
#include "figure/square_field_raster.h"
#include "figure/text_metrics.h"

namespace tarvek::figure {

namespace {

void set_color(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

CairoRenderer::CairoRenderer(cairo_t* cr) : cr_(cr) {}

// Leaves the path as cairo's current one, in place of any path left before; the caller's fill,
// stroke or clip then consumes it.
void CairoRenderer::trace(const Path& path) {
  cairo_new_path(cr_);
  for (const Path::Element& e : path.elements()) {
    switch (e.op) {
      case Path::Op::move:
        cairo_move_to(cr_, e.p.x, e.p.y);
        break;
      case Path::Op::line:
        cairo_line_to(cr_, e.p.x, e.p.y);
        break;
      case Path::Op::close:
        cairo_close_path(cr_);
        break;
      case Path::Op::circle:
        // Without a new sub-path, cairo_arc would draw a straight line from the current point to
        // the circle's start.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, e.p.x, e.p.y, e.r, 0.0, 2 * std::numbers::pi);
        cairo_close_path(cr_);
        break;
    }
  }
}

void CairoRenderer::fill(const Path& path, const Color& color) {
  trace(path);
  set_color(cr_, color);
  cairo_fill(cr_);
}

namespace {

// The path's runs of points, when it holds nothing but straight segments
// and has more of them than one stroke takes in good time; else nothing.
std::optional<std::vector<std::vector<Point>>> dense_runs(const Path& path) {
  // The limit counts elements, moves included; a path exactly at it is still stroked whole.
  if (path.elements().size() <= dense_line_segments) return std::nullopt;
  std::vector<std::vector<Point>> runs;
  for (const Path::Element& e : path.elements()) {
    if (e.op == Path::Op::move) {
      // A move with no line after it leaves a run of one point, which has no segments.
      runs.emplace_back(1, e.p);
    } else if (e.op == Path::Op::line && !runs.empty()) {
      runs.back().push_back(e.p);
    } else {
      // A circle, a close or a line before the first move gives up on the whole path, so cairo
      // strokes all of it.
      return std::nullopt;
    }
  }
  return runs;
}

}  // namespace

void CairoRenderer::stroke(const Path& path, const Pen& pen) {
  // The coverage layer knows nothing of dashes, so a dashed pen goes to cairo however dense its
  // path is.
  if (pen.dashes_px.empty() && plain_image_target() != nullptr) {
    if (std::optional<std::vector<std::vector<Point>>> runs = dense_runs(path)) {
      stroke_dense(*runs, pen);
      return;
    }
  }
  stroke_whole(path, pen);
}

void CairoRenderer::polyline(const std::vector<std::vector<Point>>& runs, const Pen& pen) {
  std::size_t points = 0;
  // Points are summed over all runs, so many short runs can be dense together; such a polyline
  // reaches stroke_dense without becoming a Path first.
  for (const std::vector<Point>& run : runs) points += run.size();
  if (points > dense_line_segments && pen.dashes_px.empty() && plain_image_target() != nullptr) {
    stroke_dense(runs, pen);
    return;
  }
  Renderer::polyline(runs, pen);
}

void CairoRenderer::stroke_whole(const Path& path, const Pen& pen) {
  trace(path);
  set_color(cr_, pen.color);
  cairo_set_line_width(cr_, pen.width_px);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  // Line settings outlast the stroke, so all are set anew each time; a count of 0 turns off the
  // dashes of an earlier pen.
  cairo_set_dash(cr_, pen.dashes_px.data(), static_cast<int>(pen.dashes_px.size()), 0.0);
  cairo_stroke(cr_);
}

void CairoRenderer::stroke_dense(const std::vector<std::vector<Point>>& runs, const Pen& pen) {
  // Points in no order crowd no column: the runs are used as they are.
  std::vector<std::vector<Point>> thinned;
  // One crowded run is enough to have every run thinned.
  const bool crowded = std::any_of(runs.begin(), runs.end(),
                                   [](const std::vector<Point>& run) { return has_crowded_column(run); });
  if (crowded)
    for (const std::vector<Point>& run : runs) thinned.push_back(thin_pixel_columns(run, pen.width_px));
  const std::vector<std::vector<Point>>& lines = crowded ? thinned : runs;
  std::size_t segments = 0;
  // A run of n points has n - 1 segments: runs of 5 and 3 points add 4 + 2 = 6.
  for (const std::vector<Point>& run : lines) segments += run.size() - 1;
  if (segments <= dense_line_segments) {
    stroke_whole(polyline_path(lines), pen);
    return;
  }
  // Still too many, in no order a column could thin (a scribble of long
  // crossing segments that covers the plot many times over): the segments go
  // into one coverage layer of our own, without antialiasing, painted once,
  // so a translucent line stays even. Round ends where the segments meet
  // draw what the round joins drew. A pen thinner than a pixel covers a
  // pixel's width, so the line does not break into dots: it covers at least
  // what the whole antialiased stroke touches most.
  cairo_surface_t* target = cairo_get_target(cr_);
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  // The extents come in user space, which equals the target's pixels here because both callers
  // have checked for an identity matrix.
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  // Rounding outwards keeps partly clipped pixels: a clip from 10.3 to 50.2 gives columns 10 to
  // 50, with x1 = 51 and a width of 41. The image's edges bound the result.
  const int x0 = std::max(0, static_cast<int>(std::floor(cx0)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy0)));
  const int x1 = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(cx1)));
  const int y1 = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(cy1)));
  if (x1 <= x0 || y1 <= y0) return;
  const CoverageFrame frame{std::max(pen.width_px, 1.0) / 2, x0, y0, x1 - x0, y1 - y0};
  // One memo serves every renderer. The colour is not handed to it, as the layer holds coverage
  // alone.
  static CoverageMemo<std::vector<std::vector<Point>>> memo;
  CoverageLayer layer = memo.get(lines, frame, [&] {
    std::int64_t points = 0;
    for (const std::vector<Point>& run : lines) points += static_cast<std::int64_t>(run.size());
    // The total is announced inside the maker, before line_coverage reports any of it as done, so
    // it belongs to a layer really being computed.
    draw_work_ahead(points);
    return line_coverage(lines, frame.radius, x0, y0, frame.width, frame.height,
                         [](std::int64_t done) { draw_work_done(done); });
  });
  // The surface uses layer.alpha in place without copying it, so layer must outlive mask; declared
  // earlier, it is destroyed later.
  const SurfaceHandle mask = checked_surface(
      cairo_image_surface_create_for_data(layer.alpha.data(), CAIRO_FORMAT_A8, layer.width, layer.height,
                                          layer.stride),
      "line layer");
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, pen.color.r, pen.color.g, pen.color.b, pen.color.a);
  cairo_mask_surface(cr_, mask.get(), layer.x0, layer.y0);
  cairo_restore(cr_);
}

void CairoRenderer::text(const TextRun& run) {
  if (run.text.empty()) return;
  cairo_save(cr_);
  cairo_translate(cr_, run.origin.x, run.origin.y);
  // Cairo's y axis points down and its positive angles turn clockwise, so the sign is flipped: an
  // angle_deg of 90 makes the text read upwards.
  cairo_rotate(cr_, -run.angle_deg * std::numbers::pi / 180.0);
  PangoLayout* layout = detail::make_cairo_layout(cr_, run.family, run.size_px, run.text);
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  // Pango places a layout by its top left corner; moving up by the baseline puts the first line's
  // baseline on the origin.
  cairo_move_to(cr_, 0.0, -baseline);
  set_color(cr_, run.color);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  cairo_restore(cr_);
}

void CairoRenderer::image(const Raster& img, const Rect& dest, bool smooth) {
  // Empty sizes stop here: a zero image size would divide by zero below, and a zero dest size
  // would give a scale that cannot be inverted, which puts the context into an error state.
  if (img.width <= 0 || img.height <= 0 || dest.w <= 0 || dest.h <= 0) return;
  const SurfaceHandle surface = make_image_surface(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(surface.get());
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  // Cairo's stride is in bytes; divided by 4 it counts 32-bit pixels per row.
  detail::to_argb32(img, data, cairo_image_surface_get_stride(surface.get()) / 4);
  cairo_surface_mark_dirty(surface.get());

  cairo_save(cr_);
  // cairo_save does not set the current path aside, so a leftover one would otherwise join the
  // clip.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, dest.x, dest.y, dest.w, dest.h);
  cairo_clip(cr_);
  cairo_translate(cr_, dest.x, dest.y);
  // After this one unit is one image pixel: 200 pixels across a dest 50 wide give a scale of 0.25.
  cairo_scale(cr_, dest.w / img.width, dest.h / img.height);
  cairo_set_source_surface(cr_, surface.get(), 0.0, 0.0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Smoothing samples beyond the image's border; padding repeats the edge pixels there, so the
  // edges do not fade into transparency. The clip keeps the padding inside dest.
  cairo_pattern_set_extend(pattern, smooth ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// The save stays open until pop_clip restores it. The new clip intersects those already pushed, so
// nesting can only narrow the drawn area.
void CairoRenderer::push_clip(const Path& path) {
  cairo_save(cr_);
  trace(path);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
}

void CairoRenderer::pop_clip() { cairo_restore(cr_); }

// Gives the target only when path coordinates are its pixel coordinates and its pixels are ARGB32.
// The matrix is compared exactly, so even a shift of half a pixel returns null and sends callers
// to their cairo route.
cairo_surface_t* CairoRenderer::plain_image_target() const {
  cairo_surface_t* target = cairo_get_target(cr_);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const bool identity = m.xx == 1.0 && m.yy == 1.0 && m.xy == 0.0 && m.yx == 0.0 && m.x0 == 0.0 &&
                        m.y0 == 0.0;
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || !identity)
    return nullptr;
  return target;
}

void CairoRenderer::square_field(const FieldGeometry& field) {
  cairo_surface_t* target = plain_image_target();
  if (target == nullptr) {
    embed_square_field(*this, field);
    return;
  }
  // Flushing finishes cairo's pending drawing before the memory is written directly, and marking
  // it dirty afterwards makes cairo drop what it had cached of it. Pushed clips do not hold back
  // these writes.
  cairo_surface_flush(target);
  rasterize_square_field(field,
                         reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)),
                         cairo_image_surface_get_width(target),
                         cairo_image_surface_get_height(target),
                         cairo_image_surface_get_stride(target) / 4);
  cairo_surface_mark_dirty(target);
}

void CairoRenderer::markers(const MarkerSet& m) {
  cairo_surface_t* target = plain_image_target();
  if (target == nullptr || !stamps_suit(m.radius)) {
    fill_markers(*this, m);
    return;
  }
  // The layer covers the clip's pixels; the pushed clips trim its edges as they would a path.
  const int x0 = std::max(0, static_cast<int>(std::floor(m.clip.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(m.clip.y)));
  const int x1 = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(m.clip.right())));
  const int y1 = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(m.clip.bottom())));
  if (x1 <= x0 || y1 <= y0) return;
  const auto make = [&] { return marker_coverage(m.centres, m.radius, x0, y0, x1 - x0, y1 - y0); };
  static CoverageMemo<std::vector<Point>> memo;
  // Only sets above the dense limit go through the memo; smaller ones are stamped afresh on each
  // call.
  CoverageLayer layer = m.centres.size() > dense_line_segments
                            ? memo.get(m.centres, CoverageFrame{m.radius, x0, y0, x1 - x0, y1 - y0}, make)
                            : make();
  const SurfaceHandle mask = checked_surface(
      cairo_image_surface_create_for_data(layer.alpha.data(), CAIRO_FORMAT_A8, layer.width, layer.height,
                                          layer.stride),
      "marker layer");
  cairo_save(cr_);
  set_color(cr_, m.color);
  cairo_mask_surface(cr_, mask.get(), layer.x0, layer.y0);
  cairo_restore(cr_);
}

}  // namespace tarvek::figure
