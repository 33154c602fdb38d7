// The plots' share of a run: building both figures from a run's tables,
// rendering both at the window's canvas size, and one readout text. The
// whole figure stage of an N = 1000 run must stay well under 0.1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/readout.h"
#include "analysis/roc_figures.h"
#include "engine/analysis_tables.h"
#include "figure/raster.h"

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

BENCHMARK(BM_roc_figures_build)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_roc_figures_render)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readout_text)->Unit(benchmark::kMicrosecond);

}  // namespace
