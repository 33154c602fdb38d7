/*
 * Keeps one computed result beside a record of the inputs it came from, and hands it out again
 * while they match. get compares under mutex_ through made_from, runs make with the lock released
 * on a mismatch, then locks again to replace record and result together, so no other thread pairs
 * new inputs with old points.
 */
#include "figure/line_points_memo.h"

#include <algorithm>
#include <array>

#include "figure/same_bits.h"

namespace tarvek::figure {

namespace {

std::array<double, 8> numbers_of(const DataTransform& t) {
  const Rect& p = t.plot();
  return {t.x_limits().lo, t.x_limits().hi, t.y_limits().lo, t.y_limits().hi, p.x, p.y, p.w, p.h};
}

}  // namespace

bool LinePointsMemo::made_from(const Source& source, const Polyline& line, const DataTransform& transform,
                               bool with_markers) {
  const auto a = numbers_of(source.transform), b = numbers_of(transform);
  if (source.with_markers != with_markers || !same_bits<double>(a, b)) return false;
  if (source.shared != line.shared.has_value()) return false;
  if (line.shared) {
    // Shared points never change: the same owner and place hold the same numbers.
    const SharedPoints& s = *line.shared;
    // A live owner is required because freed addresses could be reused for other numbers; neither
    // owner ordering before the other means both share one control block.
    if (source.owner.expired() || source.owner.owner_before(s.owner) || s.owner.owner_before(source.owner) ||
        source.shared_x != s.x.data() || source.shared_y != s.y.data() ||
        source.shared_size != std::min(s.x.size(), s.y.size()) || source.shared_after != line.shared_after)
      return false;
  }
  return same_bits<double>(source.x, line.x) && same_bits<double>(source.y, line.y);
}

void LinePointsMemo::keep(Source& source, const Polyline& line, const DataTransform& transform, bool with_markers) {
  source.x = line.x;  // reuses the room of the last line
  source.y = line.y;
  source.shared = line.shared.has_value();
  // Held weakly, so the memo does not keep the shared data alive.
  source.owner = line.shared ? std::weak_ptr<const void>(line.shared->owner) : std::weak_ptr<const void>();
  source.shared_x = line.shared ? line.shared->x.data() : nullptr;
  source.shared_y = line.shared ? line.shared->y.data() : nullptr;
  source.shared_size = line.shared ? std::min(line.shared->x.size(), line.shared->y.size()) : 0;
  source.shared_after = line.shared_after;
  source.transform = transform;
  source.with_markers = with_markers;
}

std::shared_ptr<const LinePoints> LinePointsMemo::get(const Polyline& line, const DataTransform& transform,
                                                      bool with_markers, const std::function<LinePoints()>& make) {
  {
    std::lock_guard lock(mutex_);
    if (points_ && made_from(source_, line, transform, with_markers)) return points_;
  }
  // Two threads that miss together both run make; each returns its own result and the later one
  // stays stored. If make throws, the earlier record and result remain.
  auto points = std::make_shared<const LinePoints>(make());
  std::lock_guard lock(mutex_);
  keep(source_, line, transform, with_markers);
  points_ = points;
  return points;
}

}  // namespace tarvek::figure
