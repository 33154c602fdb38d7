// The plots' share of a run: building both figures from a run's tables,
// rendering both at the window's canvas size, and one readout text. The
// whole figure stage of an N = 1000 run must stay well under 0.1 s. Figure 1
// with the million points of a large data file, drawn in its vector formats
// too, shows that they cost what the distinct pixels they cover cost.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/readout.h"
#include "analysis/roc_figures.h"
#include "analysis/user_roc_file.h"
#include "engine/analysis_tables.h"
#include "engine/usable_cpus.h"
#include "figure/raster.h"
#include "figure/save.h"
#include "million_points.h"

namespace {

namespace analysis = tarvek::analysis;
namespace engine = tarvek::engine;

std::shared_ptr<const engine::RunResults> run_at(int n) {
  engine::RunInputs in;
  in.p = 15;
  in.q = 35;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.max_lattice_helpers = engine::usable_cpus() - 1;
  return std::make_shared<const engine::RunResults>(engine::calc_results(in, {}));
}

analysis::RocFigureInputs inputs(int n) {
  analysis::RocFigureInputs in;
  in.results = run_at(n);
  in.n = n;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.title = "ROC curve P = 15, Q = 35";
  in.view_style = "earth";
  return in;
}

// A data file of 100 points: the size of a real ROC curve, not of a stress test.
engine::UserRocData data_curve() {
  std::vector<double> x, y;
  for (int k = 1; k <= 100; ++k) {
    x.push_back(k / 101.0);
    y.push_back(std::min(1.0, 1.3 * k / 101.0));
  }
  return engine::UserRocData::points(x, y);
}

void BM_roc_figures_build(benchmark::State& state) {
  const analysis::RocFigureInputs in = inputs(static_cast<int>(state.range(0)));
  const engine::UserRocData data = data_curve();
  for (auto _ : state) {
    analysis::RocFigures figs = analysis::roc_figures(in, data);
    benchmark::DoNotOptimize(figs);
  }
}

void BM_roc_figures_render(benchmark::State& state) {
  const analysis::RocFigures figs = analysis::roc_figures(inputs(static_cast<int>(state.range(0))), data_curve());
  for (auto _ : state) {
    for (const tarvek::figure::Figure* f : {&figs.fig1, &figs.fig2}) {
      tarvek::figure::Raster r = tarvek::figure::render_rgba(*f, 695, 600);
      benchmark::DoNotOptimize(r.rgba.data());
    }
  }
}

void BM_readout_text(benchmark::State& state) {
  const analysis::RocFigureInputs in = inputs(1000);
  const analysis::ReadoutLattice lattice(in.results, 1000, 15, 35);
  double x = 0.304;
  for (auto _ : state) {
    std::string text = analysis::readout_text(lattice, "earth", {x, 0.716});
    benchmark::DoNotOptimize(text.data());
    x = x < 0.9 ? x + 0.001 : 0.1;  // different lattice points, as a moving pointer reads
  }
}

// Figure 1 of an N = 100 run with the million-point file, its points in the
// order of their x (0) or in no order (1), rendered at the window's canvas
// size; compare with BM_roc_figures_render/100, both figures. With `again`
// 0 every drawing is a first one (the canvas a pixel wider or narrower each
// time, so no layer drawn before fits); with 1 the same figure is drawn
// again, as a press with the same data file and other inputs draws it.
void BM_figure1_million_points_raster(benchmark::State& state) {
  const engine::UserRocData data =
      tarvek::analysis::read_user_roc_data(state.range(0) == 0 ? tarvek::bench::million_point_file()
                                                                 : tarvek::bench::million_point_file_unordered())
          .data;
  const analysis::RocFigures figs = analysis::roc_figures(inputs(100), data);
  const bool again = state.range(1) == 1;
  int width = 695;
  for (auto _ : state) {
    if (!again) width = width == 695 ? 696 : 695;
    tarvek::figure::Raster r = tarvek::figure::render_rgba(figs.fig1, width, 600);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

// Figure 1 with a million points that do not climb as an ROC curve does:
// random heights, in the order of their x (a noisy curve) or in no order at
// all; the line's crowded pixel columns are thinned, a line still too dense
// is stroked in pieces (src/figure/dense_lines.h).
void BM_figure1_million_noisy_points_raster(benchmark::State& state) {
  std::mt19937_64 bits(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x(1'000'000), y(1'000'000);
  for (double& v : x) v = u(bits);
  for (double& v : y) v = u(bits);
  if (state.range(0) == 1) std::sort(x.begin(), x.end());
  const analysis::RocFigures figs = analysis::roc_figures(inputs(100), engine::UserRocData::points(x, y));
  // A pixel wider or narrower at every drawing, repetitions included: each is a first one.
  static int width = 695;
  for (auto _ : state) {
    width = width == 695 ? 696 : 695;
    tarvek::figure::Raster r = tarvek::figure::render_rgba(figs.fig1, width, 600);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

// The same figure saved as a vector file, the points in the order of their
// x (0) or in no order (1): the markers of one position are written once
// (file size in the counter).
void BM_figure1_million_points_vector(benchmark::State& state, const char* ext) {
  const engine::UserRocData data =
      tarvek::analysis::read_user_roc_data(state.range(0) == 0 ? tarvek::bench::million_point_file()
                                                                 : tarvek::bench::million_point_file_unordered())
          .data;
  const analysis::RocFigures figs = analysis::roc_figures(inputs(100), data);
  const auto path = std::filesystem::temp_directory_path() /
                    ("tarvek-bench-million-" + std::to_string(::getpid()) + "." + ext);
  for (auto _ : state) tarvek::figure::save(figs.fig1, path);
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1000.0;
  std::filesystem::remove(path);
}

BENCHMARK(BM_figure1_million_points_raster)
    ->ArgNames({"unordered", "again"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_figure1_million_noisy_points_raster)->ArgName("sorted")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure1_million_points_vector, pdf, "pdf")->ArgName("unordered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure1_million_points_vector, svg, "svg")->ArgName("unordered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure1_million_points_vector, eps, "eps")->ArgName("unordered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_figure1_million_points_vector, pgf, "pgf")->ArgName("unordered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_roc_figures_build)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_roc_figures_render)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readout_text)->Unit(benchmark::kMicrosecond);

}  // namespace
