#include "figure/marker_stamps.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "figure/cairo_handles.h"

namespace tarvek::figure {

namespace {

// Beyond this radius a mask per sub-pixel position would outweigh the path.
constexpr double largest_stamp_radius = 24.0;

// The masks of one radius, one per sub-pixel position, each made when first needed.
class StampCache {
 public:
  explicit StampCache(double radius)
      : radius_(radius),
        margin_(static_cast<int>(std::ceil(radius)) + 1),
        side_(2 * margin_ + 1),
        masks_(static_cast<std::size_t>(marker_grid) * marker_grid) {}

  int margin() const { return margin_; }
  int side() const { return side_; }

  // side x side bytes; the circle's centre at (margin + px / grid, margin + py / grid).
  const std::vector<std::uint8_t>& mask(int px, int py) {
    std::vector<std::uint8_t>& m = masks_[static_cast<std::size_t>(py * marker_grid + px)];
    if (m.empty()) m = render(px, py);
    return m;
  }

 private:
  std::vector<std::uint8_t> render(int px, int py) const {
    const SurfaceHandle surface = make_image_surface(CAIRO_FORMAT_A8, side_, side_);
    {
      const ContextHandle cr = make_context(surface.get());
      // As the figure's own context draws.
      cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
      cairo_new_sub_path(cr.get());
      cairo_arc(cr.get(), margin_ + static_cast<double>(px) / marker_grid,
                margin_ + static_cast<double>(py) / marker_grid, radius_, 0.0, 2 * std::numbers::pi);
      cairo_close_path(cr.get());
      cairo_fill(cr.get());
      if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("a marker could not be drawn");
    }
    cairo_surface_flush(surface.get());
    const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<std::uint8_t> out(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_));
    for (int y = 0; y < side_; ++y)
      std::copy_n(data + static_cast<std::ptrdiff_t>(y) * stride, side_, out.begin() + static_cast<std::ptrdiff_t>(y) * side_);
    return out;
  }

  double radius_;
  int margin_;
  int side_;
  std::vector<std::vector<std::uint8_t>> masks_;
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Positions stamped lately, so a dense curve stamps each position about
// once; a position stamped twice only costs time, never pixels. Room for a
// few times as many positions as markers, up to 2^18: points in no order
// come back to a position long after they left it.
class RecentPositions {
 public:
  explicit RecentPositions(std::size_t markers) {
    while (bits_ < 18 && (std::size_t{1} << bits_) < 4 * markers) ++bits_;
    slots_.assign(std::size_t{1} << bits_, 0);
  }
  // Grid positions of markers near the layer fit 32 bits each.
  bool seen_or_add(std::int64_t gx, std::int64_t gy) {
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(gx)) << 32 |
                               static_cast<std::uint32_t>(gy)) + 1;  // 0 marks an empty slot
    if (key == 0) return false;  // the one position (-1, -1) then goes uncached
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    std::uint64_t& slot = slots_[h >> (64 - bits_)];
    if (slot == key) return true;
    slot = key;
    return false;
  }

 private:
  int bits_ = 10;
  std::vector<std::uint64_t> slots_;
};

}  // namespace

Point snap_to_marker_grid(Point c) {
  return {marker_grid_steps(c.x) / marker_grid, marker_grid_steps(c.y) / marker_grid};
}

bool stamps_suit(double radius) { return radius > 0.0 && radius <= largest_stamp_radius; }

CoverageLayer marker_coverage(std::span<const Point> centres, double radius, int x0, int y0, int width,
                              int height) {
  CoverageLayer layer;
  if (width <= 0 || height <= 0) return layer;
  layer.x0 = x0;
  layer.y0 = y0;
  layer.width = width;
  layer.height = height;
  layer.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  layer.alpha.assign(static_cast<std::size_t>(layer.stride) * static_cast<std::size_t>(height), 0);
  if (!stamps_suit(radius)) throw std::invalid_argument("marker radius out of the stamps' range");

  StampCache stamps(radius);
  const int margin = stamps.margin(), side = stamps.side();
  RecentPositions recent(centres.size());
  for (const Point& c : centres) {
    // Far outside the layer (or not finite): nothing to stamp.
    if (!(c.x > x0 - margin - 1.0 && c.x < x0 + width + margin + 1.0 && c.y > y0 - margin - 1.0 &&
          c.y < y0 + height + margin + 1.0))
      continue;
    const auto gx = static_cast<std::int64_t>(marker_grid_steps(c.x));
    const auto gy = static_cast<std::int64_t>(marker_grid_steps(c.y));
    if (recent.seen_or_add(gx, gy)) continue;
    const std::int64_t ix = floor_div(gx, marker_grid), iy = floor_div(gy, marker_grid);
    const std::vector<std::uint8_t>& mask =
        stamps.mask(static_cast<int>(gx - ix * marker_grid), static_cast<int>(gy - iy * marker_grid));
    // The mask's top-left pixel in the layer.
    const int left = static_cast<int>(ix) - margin - x0, top = static_cast<int>(iy) - margin - y0;
    const int from_x = std::max(0, -left), to_x = std::min(side, width - left);
    const int from_y = std::max(0, -top), to_y = std::min(side, height - top);
    // Indices stay inside the layer and the mask: a marker cut by the top
    // and the left edge has a negative `left`, so no pointer is made to a
    // place before the start of its row.
    for (int my = from_y; my < to_y; ++my) {
      const std::uint8_t* src = mask.data() + static_cast<std::ptrdiff_t>(my) * side;
      std::uint8_t* row = layer.alpha.data() + static_cast<std::ptrdiff_t>(top + my) * layer.stride;
      for (int mx = from_x; mx < to_x; ++mx) row[left + mx] = std::max(row[left + mx], src[mx]);
    }
  }
  return layer;
}

}  // namespace tarvek::figure
