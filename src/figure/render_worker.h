// Render worker: two threads of its own that draw the two figures of a run
// into pixels at once, while the GUI thread keeps the window drawn.
// Used by the window's figure stage; it never calls Tk.
// Guarantees: jobs start in order, two at a time at most; a failed job's
// exception reaches whoever waits for its result; when no thread can be
// started, every job is drawn on the calling thread instead, with the same
// pixels; the threads end with the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "figure/draw_progress.h"
#include "figure/figure.h"
#include "figure/layout.h"

namespace tarvek::figure {

// A figure drawn in cairo's own pixel format (premultiplied native-endian ARGB32).
struct RenderedFigure {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int stride_px = 0;
};

// Memory that pixels may be drawn into: an earlier figure's, given back, so
// that drawing the next one touches no page the process has not held before.
using PixelBuffer = std::vector<std::uint32_t>;

// Draws a figure into pixels on the calling thread, in `buffer`'s memory.
RenderedFigure render_figure(const figure::Figure& figure, const figure::Layout& layout, PixelBuffer buffer = {});

// How the worker turns a figure into pixels in tests: one that fails, say.
using FigureDrawer = std::function<RenderedFigure(const figure::Figure&, const figure::Layout&)>;

class RenderWorker {
 public:
  // Draws with render_figure.
  RenderWorker();
  explicit RenderWorker(FigureDrawer draw);
  ~RenderWorker();
  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;

  // Draws `figure` with `layout` on a worker's thread (on the calling one
  // when there is none), reporting to `progress` when given; the figure and
  // the progress are held until the job is done.
  // `buffer` is memory the pixels may be drawn into.
  std::future<RenderedFigure> render(std::shared_ptr<const figure::Figure> figure, figure::Layout layout,
                                     std::shared_ptr<DrawProgress> progress = nullptr, PixelBuffer buffer = {});
  // Draws on the calling thread with the worker's drawer.
  RenderedFigure draw_here(const figure::Figure& figure, const figure::Layout& layout) const;
  // Whether jobs run on threads of their own.
  bool threaded() const { return !threads_.empty(); }

 private:
  void run();

  void start_threads();

  using BufferedDrawer = std::function<RenderedFigure(const figure::Figure&, const figure::Layout&, PixelBuffer)>;
  const BufferedDrawer draw_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<RenderedFigure()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once everything above exists
};

}  // namespace tarvek::figure
