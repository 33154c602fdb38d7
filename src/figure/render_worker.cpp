#include "figure/render_worker.h"

#include <system_error>
#include <utility>

#include "figure/raster.h"

namespace tarvek::figure {

RenderedFigure render_figure(const figure::Figure& figure, const figure::Layout& layout, PixelBuffer buffer) {
  RenderedFigure out;
  out.pixels = std::move(buffer);
  out.stride_px = figure::render_argb32_into(figure, layout, out.pixels);
  out.width = layout.width_px;
  out.height = layout.height_px;
  return out;
}

RenderWorker::RenderWorker() : draw_(render_figure) { start_threads(); }

RenderWorker::RenderWorker(FigureDrawer draw)
    : draw_([draw = std::move(draw)](const figure::Figure& f, const figure::Layout& l, PixelBuffer) {
        return draw(f, l);
      }) {
  start_threads();
}

void RenderWorker::start_threads() {
  threads_.reserve(2);
  try {
    for (int k = 0; k < 2; ++k) threads_.emplace_back([this] { run(); });
  } catch (const std::system_error&) {
    // Fewer threads to be had (a process or memory limit): the jobs share
    // those that started; with none, every job is drawn on the calling
    // thread, slower but the same.
  }
}

RenderWorker::~RenderWorker() {
  if (threads_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

RenderedFigure RenderWorker::draw_here(const figure::Figure& figure, const figure::Layout& layout) const {
  return draw_(figure, layout, {});
}

std::future<RenderedFigure> RenderWorker::render(std::shared_ptr<const figure::Figure> figure,
                                                 figure::Layout layout, std::shared_ptr<DrawProgress> progress,
                                                 PixelBuffer buffer) {
  std::packaged_task<RenderedFigure()> job([this, figure = std::move(figure), layout = std::move(layout),
                                            progress = std::move(progress), buffer = std::move(buffer)]() mutable {
    const DrawProgressScope scope(progress.get());
    return draw_(*figure, layout, std::move(buffer));
  });
  std::future<RenderedFigure> result = job.get_future();
  if (!threaded()) {
    job();  // an exception is stored in the future as on the thread
    return result;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return result;
}

void RenderWorker::run() {
  for (;;) {
    std::packaged_task<RenderedFigure()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Jobs still queued at the end are dropped: their futures report a broken promise.
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // an exception is stored in the job's future
  }
}

}  // namespace tarvek::figure
