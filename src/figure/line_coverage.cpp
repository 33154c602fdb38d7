#include "figure/line_coverage.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvek::figure {

namespace {

// Pixels in tiles of 4 x 4, tiles in blocks of 4 x 4 (16 x 16 pixels): a long
// segment over ground already covered steps a block at a time.
constexpr int tile_shift = 2;
constexpr int block_shift = 4;
constexpr int tile_mask = (1 << tile_shift) - 1;
constexpr int block_mask = (1 << block_shift) - 1;
constexpr std::int64_t segments_per_report = 1 << 16;

// Counts of covered pixels over a layer's area, one per cell of 2^shift pixels a side.
class CellCounts {
 public:
  CellCounts(int width, int height, int shift)
      : shift_(shift), across_(((width - 1) >> shift) + 1), down_(((height - 1) >> shift) + 1),
        covered_(static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_), 0),
        size_(covered_.size()) {
    for (int cy = 0; cy < down_; ++cy)
      for (int cx = 0; cx < across_; ++cx) {
        const int w = std::min(width - (cx << shift), 1 << shift);
        const int h = std::min(height - (cy << shift), 1 << shift);
        size_[index(cx, cy)] = static_cast<std::uint16_t>(w * h);
      }
  }
  // Counts one more covered pixel at (x, y); true when that fills its cell.
  bool add(int x, int y) {
    const std::size_t k = index(x >> shift_, y >> shift_);
    return ++covered_[k] == size_[k];
  }
  bool full(int cx, int cy) const {
    const std::size_t k = index(cx, cy);
    return covered_[k] == size_[k];
  }

 private:
  std::size_t index(int cx, int cy) const { return static_cast<std::size_t>(cy * across_ + cx); }
  int shift_, across_, down_;
  std::vector<std::uint16_t> covered_;
  std::vector<std::uint16_t> size_;
};

// The layer, and which of its tiles and blocks are covered whole.
class Tiles {
 public:
  explicit Tiles(CoverageLayer& layer)
      : layer_(layer),
        pixels_(layer.width, layer.height, tile_shift),
        tiles_(layer.width, layer.height, block_shift) {}
  void cover(int x, int y) {
    std::uint8_t& a = layer_.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer_.stride) +
                                   static_cast<std::size_t>(x)];
    if (a != 0) return;
    a = 255;
    // A block counts its pixels as its tiles fill: a tile's last pixel adds all of them.
    if (pixels_.add(x, y)) {
      const int tx = x & ~tile_mask, ty = y & ~tile_mask;
      const int n = std::min(1 << tile_shift, layer_.width - tx) * std::min(1 << tile_shift, layer_.height - ty);
      for (int k = 0; k < n; ++k) tiles_.add(tx, ty);
    }
  }
  bool tile_full(int tx, int ty) const { return pixels_.full(tx, ty); }
  bool block_full(int bx, int by) const { return tiles_.full(bx, by); }
  int width() const { return layer_.width; }
  int height() const { return layer_.height; }

 private:
  CoverageLayer& layer_;
  CellCounts pixels_;  // per tile
  CellCounts tiles_;   // per block, in pixels of its full tiles
};

// The tiles seen along a segment's major axis u and minor axis v: x and y
// for a segment that runs more across than down, y and x otherwise.
template <bool Swapped>
struct Frame {
  Tiles& tiles;
  int extent_u() const { return Swapped ? tiles.height() : tiles.width(); }
  int extent_v() const { return Swapped ? tiles.width() : tiles.height(); }
  void cover(int u, int v) const { Swapped ? tiles.cover(v, u) : tiles.cover(u, v); }
  bool tile_full(int tu, int tv) const { return Swapped ? tiles.tile_full(tv, tu) : tiles.tile_full(tu, tv); }
  bool block_full(int bu, int bv) const { return Swapped ? tiles.block_full(bv, bu) : tiles.block_full(bu, bv); }
};

// floor(v) for |v| well inside int's range, without a library call.
int floor_int(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i);
}

// The first and last pixel index whose centre lies in [lo, hi], within [0, extent).
std::pair<int, int> pixel_span(double lo, double hi, int extent) {
  lo = std::max(lo, -1.0);
  hi = std::min(hi, extent + 1.0);
  if (!(lo <= hi)) return {0, -1};
  const int first = std::max(0, -floor_int(0.5 - lo));  // ceil(lo - 0.5)
  const int last = std::min(extent - 1, floor_int(hi - 0.5));
  return {first, last};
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
  // The rows the band covers over columns g0 to g1 (it holds the whole
  // stroke, so they bound every interval there), and whether the cells of
  // 2^shift pixels a side under them are all covered.
  const auto covered = [&](int g0, int g1, int shift, auto full) {
    const double e0 = a.y + (g0 + 0.5 - a.x) * slope, e1 = a.y + (g1 + 0.5 - a.x) * slope;
    const auto [j0, j1] = pixel_span(std::max(v_lo, std::min(e0, e1) - half),
                                     std::min(v_hi, std::max(e0, e1) + half), f.extent_v());
    for (int c = j0 >> shift; c <= (j1 >> shift) && j0 <= j1; ++c)
      if (!full(g0 >> shift, c)) return false;
    return true;  // also when no row is in the layer
  };
  const auto block_full = [&f](int bu, int bv) { return f.block_full(bu, bv); };
  const auto tile_full = [&f](int tu, int tv) { return f.tile_full(tu, tv); };
  for (int b0 = first; b0 <= last;) {
    const int b1 = std::min(last, b0 | block_mask);
    if (!covered(b0, b1, block_shift, block_full)) {
      for (int g0 = b0; g0 <= b1;) {
        const int g1 = std::min(b1, g0 | tile_mask);
        if (!covered(g0, g1, tile_shift, tile_full)) {
          for (int i = g0; i <= g1; ++i) {
            const double c = i + 0.5;
            // At least r from both ends, the band alone holds the stroke.
            const bool inside = c >= a.x + r && c <= b.x - r;
            const double centre = a.y + (c - a.x) * slope;
            const auto [lo, hi] = inside ? std::pair{centre - half, centre + half} : interval(c);
            const auto [k0, k1] = pixel_span(lo, hi, f.extent_v());
            for (int k = k0; k <= k1; ++k) f.cover(i, k);
          }
        }
        g0 = g1 + 1;
      }
    }
    b0 = b1 + 1;
  }
}

CoverageLayer empty_layer(int x0, int y0, int width, int height) {
  CoverageLayer layer;
  layer.x0 = x0;
  layer.y0 = y0;
  layer.width = std::max(width, 0);
  layer.height = std::max(height, 0);
  layer.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, std::max(layer.width, 1));
  layer.alpha.assign(static_cast<std::size_t>(layer.stride) * static_cast<std::size_t>(layer.height), 0);
  return layer;
}

// Covers the segments that end at points [from, to) of all runs counted
// together (a run's first point stands for itself), adding to `done` as it goes.
void cover_points(const std::vector<std::vector<Point>>& runs, std::size_t from, std::size_t to, double radius,
                  CoverageLayer& layer, std::atomic<std::int64_t>& done, const std::function<void()>& report) {
  Tiles tiles(layer);
  const Frame<false> across{tiles};
  const Frame<true> down{tiles};
  const double x0 = layer.x0, y0 = layer.y0;
  std::size_t offset = 0;
  std::int64_t since = 0;
  for (const std::vector<Point>& run : runs) {
    const std::size_t first = std::max(from, offset), last = std::min(to, offset + run.size());
    for (std::size_t g = first; g < last; ++g) {
      const std::size_t k = g - offset;
      const Point b{run[k].x - x0, run[k].y - y0};
      if (std::isfinite(b.x) && std::isfinite(b.y)) {
        const Point a = k == 0 || !std::isfinite(run[k - 1].x) || !std::isfinite(run[k - 1].y)
                            ? b
                            : Point{run[k - 1].x - x0, run[k - 1].y - y0};
        if (std::abs(b.x - a.x) >= std::abs(b.y - a.y))
          cover_segment(across, a, b, radius);
        else
          cover_segment(down, Point{a.y, a.x}, Point{b.y, b.x}, radius);
      }
      if (++since == segments_per_report) {
        done += since;
        since = 0;
        if (report) report();
      }
    }
    offset += run.size();
  }
  done += since;
}

// Lines of more points than this share the work with one helper thread.
constexpr std::size_t shared_points = std::size_t{1} << 18;

}  // namespace

CoverageLayer line_coverage(const std::vector<std::vector<Point>>& runs, double radius, int x0, int y0,
                            int width, int height, const SegmentsDone& done) {
  CoverageLayer layer = empty_layer(x0, y0, width, height);
  if (layer.width == 0 || layer.height == 0 || !(radius > 0.0)) return layer;
  std::size_t points = 0;
  for (const std::vector<Point>& run : runs) points += run.size();
  std::atomic<std::int64_t> finished{0};
  std::int64_t reported = 0;
  const auto report = [&] {
    const std::int64_t now = finished.load();
    if (done && now > reported) done(now - reported);
    reported = now;
  };
  // A helper covers the second half into a layer of its own, joined to this
  // one at the end; without a thread to be had, all is covered here.
  std::optional<CoverageLayer> second;
  std::thread helper;
  std::size_t half = points;
  if (points >= shared_points) {
    second = empty_layer(x0, y0, width, height);
    try {
      helper = std::thread([&] { cover_points(runs, points / 2, points, radius, *second, finished, {}); });
      half = points / 2;
    } catch (const std::system_error&) {
      second.reset();
    }
  }
  try {
    cover_points(runs, 0, half, radius, layer, finished, report);
  } catch (...) {
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) {
    helper.join();
    for (std::size_t k = 0; k < layer.alpha.size(); ++k) layer.alpha[k] |= second->alpha[k];
  }
  report();
  return layer;
}

}  // namespace tarvek::figure
