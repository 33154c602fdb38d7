/*
 * Counts work into the progress object installed on the calling thread, through relaxed atomics
 * that another thread can read meanwhile.
 */
#include "figure/draw_progress.h"

namespace tarvek::figure {

namespace {
thread_local DrawProgress* installed = nullptr;
}  // namespace

double DrawProgress::fraction() const {
  const std::int64_t t = total.load(std::memory_order_relaxed);
  const std::int64_t d = done.load(std::memory_order_relaxed);
  // The two counts are loaded separately and may disagree, so done is capped at total.
  return t > 0 ? static_cast<double>(d < t ? d : t) / static_cast<double>(t) : 0.0;
}

// Remembers the previous progress, so nested scopes restore it when they end in reverse order.
DrawProgressScope::DrawProgressScope(DrawProgress* progress) : previous_(installed) { installed = progress; }

DrawProgressScope::~DrawProgressScope() { installed = previous_; }

void draw_work_ahead(std::int64_t units) {
  if (installed != nullptr) installed->total.fetch_add(units, std::memory_order_relaxed);
}

void draw_work_done(std::int64_t units) {
  if (installed != nullptr) installed->done.fetch_add(units, std::memory_order_relaxed);
}

}  // namespace tarvek::figure
