#include "figure/line_coverage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tarvek::figure {

namespace {

constexpr int tile_shift = 4;  // tiles of 16 x 16 pixels
constexpr int tile_mask = (1 << tile_shift) - 1;
constexpr std::int64_t segments_per_report = 1 << 16;

// The layer and, per tile, how many of its pixels are covered.
class Tiles {
 public:
  explicit Tiles(CoverageLayer& layer)
      : layer_(layer),
        across_((layer.width + tile_mask) >> tile_shift),
        down_((layer.height + tile_mask) >> tile_shift),
        covered_(static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_), 0),
        size_(covered_.size()) {
    for (int ty = 0; ty < down_; ++ty)
      for (int tx = 0; tx < across_; ++tx) {
        const int w = std::min(layer.width - (tx << tile_shift), 1 << tile_shift);
        const int h = std::min(layer.height - (ty << tile_shift), 1 << tile_shift);
        size_[static_cast<std::size_t>(ty * across_ + tx)] = static_cast<std::uint16_t>(w * h);
      }
  }
  void cover(int x, int y) {
    std::uint8_t& a = layer_.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer_.stride) +
                                   static_cast<std::size_t>(x)];
    if (a != 0) return;
    a = 255;
    ++covered_[static_cast<std::size_t>((y >> tile_shift) * across_ + (x >> tile_shift))];
  }
  bool full(int tx, int ty) const {
    const std::size_t k = static_cast<std::size_t>(ty * across_ + tx);
    return covered_[k] == size_[k];
  }
  int width() const { return layer_.width; }
  int height() const { return layer_.height; }

 private:
  CoverageLayer& layer_;
  int across_, down_;
  std::vector<std::uint16_t> covered_;
  std::vector<std::uint16_t> size_;
};

// The tiles seen along a segment's major axis u and minor axis v: x and y
// for a segment that runs more across than down, y and x otherwise.
template <bool Swapped>
struct Frame {
  Tiles& tiles;
  int extent_u() const { return Swapped ? tiles.height() : tiles.width(); }
  int extent_v() const { return Swapped ? tiles.width() : tiles.height(); }
  void cover(int u, int v) const { Swapped ? tiles.cover(v, u) : tiles.cover(u, v); }
  bool full(int tu, int tv) const { return Swapped ? tiles.full(tv, tu) : tiles.full(tu, tv); }
};

// The first and last pixel index whose centre lies in [lo, hi], within [0, extent).
std::pair<int, int> pixel_span(double lo, double hi, int extent) {
  const double first = std::max(0.0, std::ceil(lo - 0.5));
  const double last = std::min(extent - 1.0, std::floor(hi - 0.5));
  if (!(first <= last)) return {0, -1};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// The points within r of the segment a-b, in a frame where |b.u - a.u| >=
// |b.v - a.v| (Point's x is u, its y is v). On the line u = c that set is one
// interval: the band's part, whose points project inside the segment, joined
// with the two end discs.
template <bool Swapped>
void cover_segment(const Frame<Swapped>& f, Point a, Point b, double r) {
  if (a.x > b.x) std::swap(a, b);
  const double du = b.x - a.x, dv = b.y - a.y;
  const double length2 = du * du + dv * dv;
  const bool band = length2 > 0.0;  // then du > 0
  const double slope = band ? dv / du : 0.0;
  const double half = band ? r * std::sqrt(length2) / du : r;  // the band's half-height on a line u = c
  const double r2 = r * r;
  const double v_lo = std::min(a.y, b.y) - r, v_hi = std::max(a.y, b.y) + r;
  const auto [first, last] = pixel_span(a.x - r, b.x + r, f.extent_u());
  const auto interval = [&](double c) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    if (band) {
      const double centre = a.y + (c - a.x) * slope;
      double blo = centre - half, bhi = centre + half;
      if (dv != 0.0) {
        // Where the projection onto the segment reaches its start and its end.
        const double at_start = a.y - (c - a.x) * du / dv, at_end = at_start + length2 / dv;
        blo = std::max(blo, std::min(at_start, at_end));
        bhi = std::min(bhi, std::max(at_start, at_end));
      } else if ((c - a.x) * du < 0.0 || (c - a.x) * du > length2) {
        blo = 1.0, bhi = 0.0;
      }
      if (blo <= bhi) lo = blo, hi = bhi;
    }
    for (const Point& e : {a, b}) {
      const double d = c - e.x;
      if (d * d > r2) continue;
      const double s = std::sqrt(r2 - d * d);
      lo = std::min(lo, e.y - s);
      hi = std::max(hi, e.y + s);
    }
    return std::pair{lo, hi};
  };
  for (int g0 = first; g0 <= last;) {
    const int g1 = std::min(last, g0 | tile_mask);
    // The band holds the whole stroke, so its rows over these columns bound
    // every interval in them.
    const double c0 = g0 + 0.5, c1 = g1 + 0.5;
    const double e0 = a.y + (c0 - a.x) * slope, e1 = a.y + (c1 - a.x) * slope;
    const auto [j0, j1] = pixel_span(std::max(v_lo, std::min(e0, e1) - half),
                                     std::min(v_hi, std::max(e0, e1) + half), f.extent_v());
    bool skip = j0 > j1;
    if (!skip) {
      skip = true;
      for (int tv = j0 >> tile_shift; tv <= (j1 >> tile_shift) && skip; ++tv) skip = f.full(g0 >> tile_shift, tv);
    }
    if (!skip) {
      for (int i = g0; i <= g1; ++i) {
        const auto [lo, hi] = interval(i + 0.5);
        const auto [k0, k1] = pixel_span(lo, hi, f.extent_v());
        for (int k = k0; k <= k1; ++k) f.cover(i, k);
      }
    }
    g0 = g1 + 1;
  }
}

}  // namespace

CoverageLayer line_coverage(const std::vector<std::vector<Point>>& runs, double radius, int x0, int y0,
                            int width, int height, const SegmentsDone& done) {
  CoverageLayer layer;
  layer.x0 = x0;
  layer.y0 = y0;
  layer.width = std::max(width, 0);
  layer.height = std::max(height, 0);
  layer.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, std::max(layer.width, 1));
  layer.alpha.assign(static_cast<std::size_t>(layer.stride) * static_cast<std::size_t>(layer.height), 0);
  if (layer.width == 0 || layer.height == 0 || !(radius > 0.0)) return layer;
  Tiles tiles(layer);
  const Frame<false> across{tiles};
  const Frame<true> down{tiles};
  std::int64_t segments = 0, reported = 0;
  for (const std::vector<Point>& run : runs) {
    for (std::size_t k = 0; k < run.size(); ++k) {
      const Point b{run[k].x - x0, run[k].y - y0};
      if (!std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      const Point a = k == 0 || !std::isfinite(run[k - 1].x) || !std::isfinite(run[k - 1].y)
                          ? b
                          : Point{run[k - 1].x - x0, run[k - 1].y - y0};
      if (std::abs(b.x - a.x) >= std::abs(b.y - a.y))
        cover_segment(across, a, b, radius);
      else
        cover_segment(down, Point{a.y, a.x}, Point{b.y, b.x}, radius);
      if (++segments - reported == segments_per_report && done) {
        done(segments - reported);
        reported = segments;
      }
    }
  }
  if (done && segments > reported) done(segments - reported);
  return layer;
}

}  // namespace tarvek::figure
