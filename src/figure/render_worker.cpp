#include "figure/render_worker.h"

#include <algorithm>
#include <utility>

#include "figure/raster.h"

namespace tarvek::figure {

RenderedFigure render_figure(const figure::Figure& figure, const figure::Layout& layout) {
  RenderedFigure out;
  figure::render_argb32(figure, layout, [&out](std::uint32_t* pixels, int width, int height, int stride_px) {
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(stride_px) * static_cast<std::size_t>(height));
    out.width = width;
    out.height = height;
    out.stride_px = stride_px;
  });
  return out;
}

RenderWorker::RenderWorker() : thread_([this] { run(); }) {}

RenderWorker::~RenderWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::future<RenderedFigure> RenderWorker::render(std::shared_ptr<const figure::Figure> figure,
                                                 figure::Layout layout) {
  std::packaged_task<RenderedFigure()> job(
      [figure = std::move(figure), layout = std::move(layout)] { return render_figure(*figure, layout); });
  std::future<RenderedFigure> result = job.get_future();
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
