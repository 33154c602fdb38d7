// The render worker on its own: its pixels are those drawn on the calling
// thread, a failed job reaches its waiter and the next job still runs, and
// without a thread of its own every job is drawn on the calling thread.
#include "figure/render_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "figure/layout.h"
#include "figure/raster.h"
#include "analysis/roc_figures.h"
#include "analysis/run_results.h"
#include "support/no_new_threads.h"

namespace tarvek::figure {
namespace {

struct Drawn {
  std::shared_ptr<const figure::Figure> figure;
  figure::Layout layout;
};

// Figure 1 with a data curve and figure 2 of one run, at a page's size.
std::vector<Drawn> run_figures() {
  analysis::RocFigureInputs in;
  in.results = analysis::testing::computed_run(60);
  in.n = 60;
  in.f1 = 0.3;
  in.h1 = 0.8;
  in.title = "Worker";
  in.view_style = "earth";
  analysis::RocFigures f = analysis::roc_figures(in, engine::UserRocData::points({0.1, 0.4, 0.7}, {0.5, 0.8, 0.9}));
  std::vector<Drawn> out;
  for (figure::Figure* fig : {&f.fig1, &f.fig2}) {
    auto shared = std::make_shared<const figure::Figure>(std::move(*fig));
    out.push_back({shared, figure::compute_layout(*shared, 695, 600, {{0, 1}, {0, 1}})});
  }
  return out;
}

void expect_same_pixels(const RenderedFigure& a, const RenderedFigure& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.stride_px, b.stride_px);
  EXPECT_TRUE(a.pixels == b.pixels) << "the pixels differ";
}

TEST(RenderWorker, ItsPixelsAreThoseDrawnOnTheCallingThread) {
  RenderWorker worker;
  ASSERT_TRUE(worker.threaded());
  for (const Drawn& d : run_figures()) {
    // Drawn meanwhile on both threads at once, as a run does.
    std::future<RenderedFigure> there = worker.render(d.figure, d.layout);
    const RenderedFigure here = render_figure(*d.figure, d.layout);
    expect_same_pixels(there.get(), here);
  }
}

// Memory given back from an earlier figure, of any size and holding
// anything, changes no pixel of cairo's own surface.
TEST(RenderWorker, PixelsDrawnIntoGivenMemoryAreThoseOfCairosOwnSurface) {
  RenderWorker worker;
  std::vector<Drawn> drawn = run_figures();
  // Over no background the memory's old content would show through.
  auto clear = std::make_shared<figure::Figure>(*drawn[0].figure);
  clear->background.a = 0.0;
  clear->plot.background.a = 0.0;
  drawn.push_back({clear, drawn[0].layout});
  for (const Drawn& d : drawn) {
    RenderedFigure own;
    render_argb32(*d.figure, d.layout, [&own](std::uint32_t* pixels, int width, int height, int stride_px) {
      own.pixels.assign(pixels, pixels + static_cast<std::size_t>(stride_px) * static_cast<std::size_t>(height));
      own.width = width, own.height = height, own.stride_px = stride_px;
    });
    const std::size_t size = own.pixels.size();
    for (const PixelBuffer& given : {PixelBuffer{}, PixelBuffer(size, 0xDEADBEEFu), PixelBuffer(size * 2, 0x80FF0000u),
                                     PixelBuffer(size / 3, 0xFFFFFFFFu)}) {
      SCOPED_TRACE(given.size());
      expect_same_pixels(render_figure(*d.figure, d.layout, given), own);
      expect_same_pixels(worker.render(d.figure, d.layout, nullptr, given).get(), own);
    }
  }
}

TEST(RenderWorker, EveryJobRunsOnTheWorkersThreadsTwoAtATime) {
  std::mutex mutex;
  std::vector<int> ran;
  int running = 0, most_at_once = 0;
  std::atomic<bool> elsewhere{true};
  const std::thread::id caller = std::this_thread::get_id();
  RenderWorker worker([&](const figure::Figure& f, const figure::Layout&) {
    {
      std::lock_guard lock(mutex);
      ran.push_back(static_cast<int>(f.width_in));
      most_at_once = std::max(most_at_once, ++running);
    }
    if (std::this_thread::get_id() == caller) elsewhere = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard lock(mutex);
    --running;
    return RenderedFigure{};
  });
  std::vector<std::future<RenderedFigure>> results;
  for (int k = 1; k <= 20; ++k) {
    auto f = std::make_shared<figure::Figure>();
    f->width_in = k;
    results.push_back(worker.render(f, {}));
  }
  for (auto& r : results) r.get();
  std::sort(ran.begin(), ran.end());
  std::vector<int> expected;
  for (int k = 1; k <= 20; ++k) expected.push_back(k);
  EXPECT_EQ(ran, expected);
  EXPECT_TRUE(elsewhere);
  EXPECT_LE(most_at_once, 2);
}

// The progress given with a job is the one its drawing reports to.
TEST(RenderWorker, AJobReportsToItsProgress) {
  RenderWorker worker([](const figure::Figure&, const figure::Layout&) {
    draw_work_ahead(4);
    draw_work_done(3);
    return RenderedFigure{};
  });
  auto progress = std::make_shared<DrawProgress>();
  worker.render(std::make_shared<figure::Figure>(), {}, progress).get();
  worker.render(std::make_shared<figure::Figure>(), {}).get();  // reports to none
  EXPECT_EQ(progress->total.load(), 4);
  EXPECT_EQ(progress->done.load(), 3);
  EXPECT_DOUBLE_EQ(progress->fraction(), 0.75);
}

// Two threads may take the jobs in either order, so the failing job is
// known by its figure, not by which call came first.
TEST(RenderWorker, AFailedJobReachesItsWaiterAndTheNextJobRuns) {
  const std::vector<Drawn> figures = run_figures();
  const auto doomed = std::make_shared<figure::Figure>(*figures[1].figure);
  RenderWorker worker([&](const figure::Figure& f, const figure::Layout& l) {
    if (&f == doomed.get()) throw std::runtime_error("out of ink");
    return render_figure(f, l);
  });
  std::future<RenderedFigure> failed = worker.render(doomed, figures[1].layout);
  std::future<RenderedFigure> next = worker.render(figures[1].figure, figures[1].layout);
  EXPECT_THROW(
      try { failed.get(); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "out of ink");
        throw;
      },
      std::runtime_error);
  expect_same_pixels(next.get(), render_figure(*figures[1].figure, figures[1].layout));
}

TEST(RenderWorker, WithoutAThreadEveryJobIsDrawnOnTheCallingThread) {
  const std::vector<Drawn> figures = run_figures();
  std::vector<RenderedFigure> expected;
  for (const Drawn& d : figures) expected.push_back(render_figure(*d.figure, d.layout));

  const std::thread::id caller = std::this_thread::get_id();
  bool all_here = true;
  std::vector<RenderedFigure> got;
  {
    tarvek::testing::NoNewThreads no_threads;
    if (!no_threads.active()) GTEST_SKIP() << "the default thread attributes cannot be changed here";
    RenderWorker worker([&](const figure::Figure& f, const figure::Layout& l) {
      all_here = all_here && std::this_thread::get_id() == caller;
      return render_figure(f, l);
    });
    EXPECT_FALSE(worker.threaded());
    for (const Drawn& d : figures) got.push_back(worker.render(d.figure, d.layout).get());
  }
  EXPECT_TRUE(all_here);
  for (std::size_t k = 0; k < figures.size(); ++k) expect_same_pixels(got[k], expected[k]);
}

}  // namespace
}  // namespace tarvek::figure
