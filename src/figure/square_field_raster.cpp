#include "figure/square_field_raster.h"

#include <algorithm>
#include <cmath>

namespace tarvek::figure {

namespace {

// First pixel whose centre lies at or right of `edge`, clamped to [lo, hi]
// before conversion so far-off squares (deep zoom) cannot overflow an int.
int first_pixel_at(double edge, int lo, int hi) {
  const double p = std::ceil(edge - 0.5);
  return static_cast<int>(std::clamp(p, static_cast<double>(lo), static_cast<double>(hi)));
}

std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = (src >> shift) & 0xFF;
    const std::uint32_t d = (dst >> shift) & 0xFF;
    out |= std::min<std::uint32_t>(255, s + (d * (255 - sa) + 127) / 255) << shift;
  }
  return out;
}

// The same for a square's edge: one that rounding put just past a centre
// still starts (or ends) there, so neighbours that meet leave no gap.
int first_pixel_from_edge(double edge, int lo, int hi) { return first_pixel_at(edge - edge_slack_px, lo, hi); }

}  // namespace

std::vector<int> last_covering(const std::vector<double>& centres, double side, int first_px,
                               int end_px) {
  const int n = std::max(0, end_px - first_px);
  std::vector<int> out(static_cast<std::size_t>(n), -1);
  if (n == 0 || !(side > 0.0)) return out;
  const double half = side / 2;
  const bool finite = std::all_of(centres.begin(), centres.end(),
                                  [](double c) { return std::isfinite(c); });
  if (finite && std::is_sorted(centres.begin(), centres.end())) {
    // Ascending centres: both square edges ascend too, so one sweep finds,
    // for each pixel, the last square starting at or before it; it covers
    // the pixel or no square does.
    const std::size_t count = centres.size();
    std::size_t k = 0;
    int current = -1, current_end = first_px;
    for (int p = first_px; p < end_px; ++p) {
      while (k < count && first_pixel_from_edge(centres[k] - half, first_px - 1, end_px) <= p) {
        current = static_cast<int>(k);
        current_end = first_pixel_from_edge(centres[k] + half, first_px - 1, end_px);
        ++k;
      }
      if (current >= 0 && p < current_end) out[static_cast<std::size_t>(p - first_px)] = current;
    }
    return out;
  }
  // Any other order: paint each square's pixel run in drawing order.
  for (std::size_t k = 0; k < centres.size(); ++k) {
    if (!std::isfinite(centres[k])) continue;
    const int a = first_pixel_from_edge(centres[k] - half, first_px, end_px);
    const int b = first_pixel_from_edge(centres[k] + half, first_px, end_px);
    for (int p = a; p < b; ++p) out[static_cast<std::size_t>(p - first_px)] = static_cast<int>(k);
  }
  return out;
}

void rasterize_square_field(const FieldGeometry& field, std::uint32_t* pixels, int width,
                            int height, int stride_px) {
  const std::size_t nx = field.cx.size(), ny = field.cy.size();
  if (nx == 0 || ny == 0 || field.values == nullptr || field.ramp == nullptr) return;
  if (field.values->size() < nx * ny) return;
  const int x0 = first_pixel_at(field.clip.x, 0, width);
  const int x1 = first_pixel_at(field.clip.right(), 0, width);
  const int y0 = first_pixel_at(field.clip.y, 0, height);
  const int y1 = first_pixel_at(field.clip.bottom(), 0, height);
  const std::vector<int> cols = last_covering(field.cx, field.side, x0, x1);
  const std::vector<int> rows = last_covering(field.cy, field.side, y0, y1);
  const ColorRamp& ramp = *field.ramp;
  const double* values = field.values->data();

  // Column by column: a column's values lie together in the x-major table,
  // which matters once the table outgrows the cache (N = 1000 is 8 MB). The
  // pixel columns of one lattice column share their colours: the ramp runs
  // once per lattice cell shown, not once per pixel.
  std::vector<std::uint32_t> column_argb(static_cast<std::size_t>(std::max(0, y1 - y0)));
  int colours_of = -1;
  for (int px = x0; px < x1; ++px) {
    const int i = cols[static_cast<std::size_t>(px - x0)];
    if (i < 0) continue;
    if (i != colours_of) {
      const double* column = values + static_cast<std::size_t>(i) * ny;
      int last_j = -1;
      std::uint32_t argb = 0;
      for (int py = y0; py < y1; ++py) {
        const int j = rows[static_cast<std::size_t>(py - y0)];
        if (j < 0) continue;
        if (j != last_j) {
          argb = ramp.at(column[j]).premultiplied_argb();
          last_j = j;
        }
        column_argb[static_cast<std::size_t>(py - y0)] = argb;
      }
      colours_of = i;
    }
    for (int py = y0; py < y1; ++py) {
      if (rows[static_cast<std::size_t>(py - y0)] < 0) continue;
      std::uint32_t& dst = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(stride_px) +
                                  static_cast<std::size_t>(px)];
      dst = over(column_argb[static_cast<std::size_t>(py - y0)], dst);
    }
  }
}

}  // namespace tarvek::figure
