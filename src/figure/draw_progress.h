// Draw progress: how far the drawing of figures has come, shared with another
// thread (the window's progress bar) while the drawing goes on.
// Used by the render worker's jobs, the figure drawing and dense lines.
// Guarantees: the counts only grow; reports go to the progress installed on
// the reporting thread, and cost nothing when none is.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarvek::figure {

struct DrawProgress {
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};  // the work known so far, done included
  // done / total, 0 before any work is known; it may fall as more becomes known.
  double fraction() const;
};

// Installs `progress` (null for none) for the calling thread until the end of the scope.
class DrawProgressScope {
 public:
  explicit DrawProgressScope(DrawProgress* progress);
  ~DrawProgressScope();
  DrawProgressScope(const DrawProgressScope&) = delete;
  DrawProgressScope& operator=(const DrawProgressScope&) = delete;

 private:
  DrawProgress* previous_;
};

// To the calling thread's progress: work ahead, and work done.
void draw_work_ahead(std::int64_t units);
void draw_work_done(std::int64_t units);

}  // namespace tarvek::figure
