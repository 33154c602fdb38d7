#include "figure/line_coverage.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "figure/line_reach.h"
#include "figure/segment_band.h"

namespace tarvek::figure {

namespace {

// Pixels in tiles of 4 x 4, each tile's covered pixels one 16-bit mask;
// tiles in groups of 8 x 8 (32 x 32 pixels), each group's tiles not yet
// covered whole one 64-bit mask. A segment steps over groups covered whole
// at once, and in the others works only the tile columns whose open tiles
// its band meets: where a few pixels are never covered (beside a curve whose
// chords all end on it) those few tiles stay open, and the chords passing
// by look at them alone.
constexpr int tile_shift = 2;
constexpr int group_shift = 5;
constexpr int tile_mask = (1 << tile_shift) - 1;
constexpr int group_mask = (1 << group_shift) - 1;
constexpr int tiles_shift = group_shift - tile_shift;  // tiles across a group: 1 << tiles_shift
constexpr std::uint16_t whole_tile = 0xFFFF;
constexpr std::int64_t segments_per_report = 1 << 16;

// The bits of the pixels from row `a` to row `b` (0 to 3) of column 0 of a tile.
std::uint16_t column_bits(int a, int b) {
  static constexpr std::uint16_t from_top[4] = {0x1111, 0x1110, 0x1100, 0x1000};
  return static_cast<std::uint16_t>(from_top[a] & (0x1111 >> (4 * (3 - b))));
}

// The layer with its tiles' masks and each group's open tiles. The grids
// reach to whole groups; pixels outside the layer, and those out of the
// line's reach, count as covered (but stay clear), so every cell fills alike.
class Tiles {
 public:
  Tiles(CoverageLayer& layer, const ColumnReach& reach)
      : layer_(layer),
        groups_across_(((layer.width - 1) >> group_shift) + 1),
        groups_down_(((layer.height - 1) >> group_shift) + 1),
        tiles_across_(groups_across_ << tiles_shift),
        tiles_(static_cast<std::size_t>(tiles_across_) * static_cast<std::size_t>(groups_down_ << tiles_shift), 0),
        open_(static_cast<std::size_t>(groups_across_) * static_cast<std::size_t>(groups_down_), ~std::uint64_t{0}),
        open_down_(static_cast<std::size_t>(groups_across_), groups_down_ <= 64 ? span_bits(0, groups_down_ - 1) : 0),
        open_across_(static_cast<std::size_t>(groups_down_),
                     groups_across_ <= 64 ? span_bits(0, groups_across_ - 1) : 0) {
    const int tiles_down = groups_down_ << tiles_shift;
    for (int ty = 0; ty < tiles_down; ++ty)
      for (int tx = 0; tx < tiles_across_; ++tx) {
        std::uint16_t outside = 0;
        for (int bit = 0; bit < 16; ++bit) {
          const int x = (tx << tile_shift) + (bit & 3), y = (ty << tile_shift) + (bit >> 2);
          const auto column = static_cast<std::size_t>(x);
          if (x >= layer.width || y >= layer.height || y < reach.first[column] || y > reach.last[column])
            outside = static_cast<std::uint16_t>(outside | (1u << bit));
        }
        if (outside != 0) add(tx, ty, outside, false);
      }
  }
  // Covers the pixels of `bits` in tile (tx, ty) that are not yet covered.
  void cover(int tx, int ty, std::uint16_t bits) { add(tx, ty, bits, true); }
  // Group (gx, gy)'s tiles not covered whole: bit (ty % 8) * 8 + tx % 8.
  std::uint64_t open(int gx, int gy) const { return open_[index(gx, gy, groups_across_)]; }
  // Whether a group of column gx from row gy0 to gy1, or of row gy from
  // column gx0 to gx1, has open tiles; true too where a layer of more than
  // 64 groups that way cannot tell at once.
  bool open_in_column(int gx, int gy0, int gy1) const {
    return groups_down_ > 64 || (open_down_[static_cast<std::size_t>(gx)] & span_bits(gy0, gy1)) != 0;
  }
  bool open_in_row(int gy, int gx0, int gx1) const {
    return groups_across_ > 64 || (open_across_[static_cast<std::size_t>(gy)] & span_bits(gx0, gx1)) != 0;
  }
  int width() const { return layer_.width; }
  int height() const { return layer_.height; }

 private:
  // Bits a to b, 0 <= a <= b < 64.
  static std::uint64_t span_bits(int a, int b) { return (~std::uint64_t{0} >> (63 - b)) & (~std::uint64_t{0} << a); }
  static std::size_t index(int cx, int cy, int across) {
    return static_cast<std::size_t>(cy) * static_cast<std::size_t>(across) + static_cast<std::size_t>(cx);
  }
  void add(int tx, int ty, std::uint16_t bits, bool paint) {
    std::uint16_t& t = tiles_[index(tx, ty, tiles_across_)];
    std::uint16_t fresh = static_cast<std::uint16_t>(bits & ~t);
    if (fresh == 0) return;
    t = static_cast<std::uint16_t>(t | fresh);
    if (paint) {
      for (; fresh != 0; fresh = static_cast<std::uint16_t>(fresh & (fresh - 1))) {
        const int bit = std::countr_zero(fresh);
        const std::size_t y = static_cast<std::size_t>((ty << tile_shift) + (bit >> 2));
        const std::size_t x = static_cast<std::size_t>((tx << tile_shift) + (bit & 3));
        layer_.alpha[y * static_cast<std::size_t>(layer_.stride) + x] = 255;
      }
    }
    if (t != whole_tile) return;
    constexpr int in_group = (1 << tiles_shift) - 1;
    const int gx = tx >> tiles_shift, gy = ty >> tiles_shift;
    std::uint64_t& open = open_[index(gx, gy, groups_across_)];
    open &= ~(std::uint64_t{1} << (((ty & in_group) << tiles_shift) | (tx & in_group)));
    if (open != 0) return;
    if (groups_down_ <= 64) open_down_[static_cast<std::size_t>(gx)] &= ~(std::uint64_t{1} << gy);
    if (groups_across_ <= 64) open_across_[static_cast<std::size_t>(gy)] &= ~(std::uint64_t{1} << gx);
  }

  CoverageLayer& layer_;
  int groups_across_, groups_down_, tiles_across_;
  std::vector<std::uint16_t> tiles_;  // covered pixels of each tile
  std::vector<std::uint64_t> open_;   // tiles of each group not covered whole
  std::vector<std::uint64_t> open_down_;    // per group column, its groups with open tiles
  std::vector<std::uint64_t> open_across_;  // per group row, its groups with open tiles
};

// The tiles seen along a segment's major axis u and minor axis v: x and y
// for a segment that runs more across than down, y and x otherwise.
template <bool Swapped>
struct Frame {
  Tiles& tiles;
  int extent_u() const { return Swapped ? tiles.height() : tiles.width(); }
  int extent_v() const { return Swapped ? tiles.width() : tiles.height(); }
  std::uint64_t open(int gu, int gv) const { return Swapped ? tiles.open(gv, gu) : tiles.open(gu, gv); }
  bool any_open(int gu, int gv0, int gv1) const {
    return Swapped ? tiles.open_in_row(gu, gv0, gv1) : tiles.open_in_column(gu, gv0, gv1);
  }
  // Tile (tu, tv) within its group, of open()'s bit `bit`.
  static std::pair<int, int> tile_in_group(int bit) {
    constexpr int in_group = (1 << tiles_shift) - 1;
    const int tx = bit & in_group, ty = bit >> tiles_shift;
    return Swapped ? std::pair{ty, tx} : std::pair{tx, ty};
  }
  // The bits, in tile (u >> 2, tv), of pixels k0 to k1 (inside that tile) on the line u.
  static std::uint16_t bits(int u, int k0, int k1) {
    if (Swapped) {
      const unsigned run = (1u << (k1 - k0 + 1)) - 1;
      return static_cast<std::uint16_t>(run << ((k0 & tile_mask) + 4 * (u & tile_mask)));
    }
    return static_cast<std::uint16_t>(column_bits(k0 & tile_mask, k1 & tile_mask) << (u & tile_mask));
  }
  void cover(int tu, int tv, std::uint16_t bits) const { Swapped ? tiles.cover(tv, tu, bits) : tiles.cover(tu, tv, bits); }
};

// floor(v) for |v| well inside int's range, without a library call.
[[gnu::always_inline]] inline int floor_int(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i);
}

// The first and last pixel index whose centre lies in [lo, hi], within [0, extent).
[[gnu::always_inline]] inline std::pair<int, int> pixel_span(double lo, double hi, int extent) {
  lo = std::max(lo, -1.0);
  hi = std::min(hi, extent + 1.0);
  if (!(lo <= hi)) return {0, -1};
  const int first = std::max(0, -floor_int(0.5 - lo));  // ceil(lo - 0.5)
  const int last = std::min(extent - 1, floor_int(hi - 0.5));
  return {first, last};
}

// The pixels whose centres lie within r of the segment from-to, in a frame
// where it runs at least as far along u as along v (Point's x is u, its y is v).
template <bool Swapped>
void cover_segment(const Frame<Swapped>& f, Point from, Point to, double r) {
  const SegmentBand s(from, to, r);
  const Point a = s.a, b = s.b;
  const double slope = s.slope, half = s.half;
  const auto [first, last] = pixel_span(a.x - r, b.x + r, f.extent_u());
  if (first > last) return;
  // The checks below step the band's middle along u in fixed point, 2^-32
  // pixel: the steps' rounding stays below 2^-18 pixel over any layer, and
  // the margin of 2^-16 pixel makes the rows they find hold every row the
  // exact band covers. With |slope| <= 1, a middle this far out on the first
  // column is far from the layer on every column.
  constexpr double fix = 0x1p32;
  constexpr double margin = 0x1p-16;
  const double middle = a.y + (first + 0.5 - a.x) * slope - 0.5;  // row k's centre is k + 0.5
  if (!(std::abs(middle) < 0x1p26)) return;
  const auto start = static_cast<std::int64_t>(std::floor(middle * fix));
  const auto step = static_cast<std::int64_t>(std::llround(slope * fix));
  const auto reach = static_cast<std::int64_t>(std::ceil((half + margin) * fix));
  const auto [row_lo, row_hi] =
      pixel_span(std::min(a.y, b.y) - r - margin, std::max(a.y, b.y) + r + margin, f.extent_v());
  // The rows the band covers over columns g0 to g1 (it holds the whole
  // stroke, so they bound every interval there).
  const auto rows = [&](int g0, int g1) {
    const std::int64_t e0 = start + (g0 - first) * step, e1 = start + (g1 - first) * step;
    const int j0 = std::max(row_lo, static_cast<int>(-((reach - std::min(e0, e1)) >> 32)));  // ceil
    const int j1 = std::min(row_hi, static_cast<int>((std::max(e0, e1) + reach) >> 32));    // floor
    return std::pair{j0, j1};
  };
  // Lines u = g0 .. g1 of one tile column: each line's pixels, then per tile
  // the bits of those not yet covered.
  const auto cover_tiles = [&](int g0, int g1) {
    int k0s[1 << tile_shift], k1s[1 << tile_shift];
    int lowest = std::numeric_limits<int>::max(), highest = -1;
    for (int i = g0; i <= g1; ++i) {
      const double c = i + 0.5;
      // At least r from both ends, the band alone holds the stroke.
      const bool inside = c >= a.x + r && c <= b.x - r;
      const double centre = a.y + (c - a.x) * slope;
      const auto [lo, hi] = inside ? std::pair{centre - half, centre + half} : s.at(c);
      const auto [k0, k1] = pixel_span(lo, hi, f.extent_v());
      k0s[i - g0] = k0, k1s[i - g0] = k1;
      if (k0 <= k1) lowest = std::min(lowest, k0), highest = std::max(highest, k1);
    }
    for (int tv = lowest >> tile_shift; tv <= highest >> tile_shift && lowest <= highest; ++tv) {
      const int top = tv << tile_shift, bottom = top + tile_mask;
      std::uint16_t m = 0;
      for (int i = g0; i <= g1; ++i) {
        const int k0 = std::max(k0s[i - g0], top), k1 = std::min(k1s[i - g0], bottom);
        if (k0 <= k1) m = static_cast<std::uint16_t>(m | Frame<Swapped>::bits(i, k0, k1));
      }
      if (m != 0) f.cover(g0 >> tile_shift, tv, m);
    }
  };
  for (int q0 = first; q0 <= last;) {
    const int q1 = std::min(last, q0 | group_mask);
    const int gu = q0 >> group_shift;
    const auto [j0, j1] = rows(q0, q1);
    if (j0 > j1 || !f.any_open(gu, j0 >> group_shift, j1 >> group_shift)) {
      q0 = q1 + 1;
      continue;
    }
    // The tile columns of this group whose open tiles the band's rows meet.
    unsigned columns = 0;
    for (int gv = j0 >> group_shift; gv <= j1 >> group_shift; ++gv) {
      for (std::uint64_t open = f.open(gu, gv); open != 0; open &= open - 1) {
        const auto [du, dv] = Frame<Swapped>::tile_in_group(std::countr_zero(open));
        if (columns >> du & 1u) continue;
        const int u0 = std::max(q0, (gu << group_shift) + (du << tile_shift));
        const int u1 = std::min(q1, (gu << group_shift) + (du << tile_shift) + tile_mask);
        if (u0 > u1) continue;
        const auto [k0, k1] = rows(u0, u1);
        const int top = (gv << group_shift) + (dv << tile_shift);
        if (k0 <= top + tile_mask && k1 >= top) columns |= 1u << du;
      }
    }
    for (; columns != 0; columns &= columns - 1) {
      const int du = std::countr_zero(columns);
      const int u0 = (gu << group_shift) + (du << tile_shift);
      cover_tiles(std::max(q0, u0), std::min(q1, u0 + tile_mask));
    }
    q0 = q1 + 1;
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
                  const ColumnReach& reach, CoverageLayer& layer, std::atomic<std::int64_t>& done,
                  const std::function<void()>& report) {
  Tiles tiles(layer, reach);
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
  const ColumnReach reach = line_reach(runs, radius, x0, y0, layer.width, layer.height);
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
      helper = std::thread([&] { cover_points(runs, points / 2, points, radius, reach, *second, finished, {}); });
      half = points / 2;
    } catch (const std::system_error&) {
      second.reset();
    }
  }
  try {
    cover_points(runs, 0, half, radius, reach, layer, finished, report);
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
