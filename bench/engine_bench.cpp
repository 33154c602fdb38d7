// Engine benchmarks: one analysis run and the bare lattice it is built on.
// BM_calc_results/1000 should stay within 1.3 x BM_lattice_floor/1000.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/analysis_tables.h"
#include "engine/k_ellipse.h"
#include "engine/null_distribution.h"

namespace {

using namespace tarvek::engine;

RunInputs run_inputs(std::int64_t p, std::int64_t q, int n) {
  RunInputs in;
  in.p = p;
  in.q = q;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  return in;
}

void run(benchmark::State& state, std::int64_t p, std::int64_t q) {
  const RunInputs in = run_inputs(p, q, static_cast<int>(state.range(0)));
  std::int64_t steps = 0;
  const ProgressHook hook = [&steps](std::int64_t s) { steps += s; };
  for (auto _ : state) {
    RunResults r = calc_results(in, hook);
    benchmark::DoNotOptimize(r.out_field.columns.data());
  }
  benchmark::DoNotOptimize(steps);
}

void BM_calc_results(benchmark::State& state) { run(state, 15, 35); }
BENCHMARK(BM_calc_results)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_calc_results_exact(benchmark::State& state) { run(state, 10, 10); }
BENCHMARK(BM_calc_results_exact)->Arg(1000)->Unit(benchmark::kMillisecond);

// What every run must pay at least: one AUC and one p-value per point.
void BM_lattice_floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const NullDistribution dist = calc_null_distribution(15, 35);
  const double dn = n;
  for (auto _ : state) {
    double sum = 0;
    for (int ix = 0; ix <= n; ++ix) {
      const double x = ix / dn;
      for (int iy = 0; iy <= n; ++iy) sum += calc_p_value(dist, calc_auc(x, iy / dn, 15, 35));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_lattice_floor)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_null_distribution_exact(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(calc_null_distribution(29, 29));
}
BENCHMARK(BM_null_distribution_exact);

}  // namespace
