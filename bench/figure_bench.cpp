// Figure layer speed: the screen's raster path and the vector and PNG saves
// of a 600 x 600 figure with an (N + 1)^2 square field, four 1001-point
// lines, a legend and a colour bar. Goals at N = 1000: raster under 40 ms,
// each vector save under 300 ms and 3 MB (see the "bytes" counter).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tests/figure/sample_figure.h"
#include "figure/raster.h"
#include "figure/save.h"

namespace {

namespace fig = tarvek::figure;

// The sample's three curves have 1001 points; a dashed fourth joins them.
fig::Figure bench_figure(int n) {
  fig::Figure f = fig::sample::roc_like(n);
  fig::Polyline dashed = fig::sample::curve(1.4, fig::colors::purple, "k-(F\u2081, H\u2081)", 1001);
  dashed.stroke.style = fig::LineStyle::dashed;
  f.plot.artists.push_back(dashed);
  return f;
}

void BM_figure_raster(benchmark::State& state) {
  const fig::Figure f = bench_figure(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    fig::Raster r = fig::render_rgba(f, 600, 600);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

void save_bench(benchmark::State& state, const char* ext) {
  const fig::Figure f = bench_figure(static_cast<int>(state.range(0)));
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tarvek-bench-" + std::to_string(::getpid()) + "." + ext);
  for (auto _ : state) fig::save(f, path);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_figure_pdf(benchmark::State& state) { save_bench(state, "pdf"); }
void BM_figure_svg(benchmark::State& state) { save_bench(state, "svg"); }
void BM_figure_png(benchmark::State& state) { save_bench(state, "png"); }

BENCHMARK(BM_figure_raster)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_figure_pdf)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_figure_svg)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_figure_png)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
