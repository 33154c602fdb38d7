// Engine benchmarks: one analysis run, each of its stages, and the bare
// scalar lattice the run is measured against.
// Goals at N = 1000 on two cores: BM_calc_results under 25 ms and at most
// 0.3 x BM_lattice_floor. BM_precise_tail at P = Q = 2000: under 1 s. The stages are timed at N = 100 and N = 1000 for
// an exact (P = Q = 10) and a normal (P = 15, Q = 35) case.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/analysis_tables.h"
#include "engine/curve_tables.h"
#include "engine/k_ellipse.h"
#include "engine/lattice_kernel.h"
#include "engine/null_distribution.h"
#include "engine/p_value_lattice.h"
#include "engine/precise_tail.h"
#include "engine/usable_cpus.h"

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
  // As the window runs it: every CPU the process may use.
  in.max_lattice_helpers = usable_cpus() - 1;
  return in;
}

// Counts the steps, as the run control's bar would.
struct StepCounter {
  std::int64_t steps = 0;
  ProgressHook hook() {
    return [this](std::int64_t s) { steps += s; };
  }
};

// As in the window, a run's results replace those of the run before, which
// stay alive until the new ones are complete.
void run(benchmark::State& state, std::int64_t p, std::int64_t q) {
  const RunInputs in = run_inputs(p, q, static_cast<int>(state.range(0)));
  StepCounter counter;
  const ProgressHook hook = counter.hook();
  RunResults shown = calc_results(in, hook);
  for (auto _ : state) {
    shown = calc_results(in, hook);
    benchmark::DoNotOptimize(shown.out_field.columns.data());
  }
  benchmark::DoNotOptimize(counter.steps);
}

void BM_calc_results(benchmark::State& state) { run(state, 15, 35); }
BENCHMARK(BM_calc_results)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_calc_results_exact(benchmark::State& state) { run(state, 10, 10); }
BENCHMARK(BM_calc_results_exact)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every run paid before the lattice was shared and vectorised: one
// scalar AUC and one p-value per point, on one thread. Kept as it is, the
// yardstick for the goal.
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

// The stages of one run. The second argument picks the counts: 0 the exact
// case P = Q = 10, 1 the normal case P = 15, Q = 35.
std::int64_t stage_p(const benchmark::State& state) { return state.range(1) == 0 ? 10 : 15; }
std::int64_t stage_q(const benchmark::State& state) { return state.range(1) == 0 ? 10 : 35; }

void BM_null_distribution(benchmark::State& state) {
  const std::int64_t p = state.range(0), q = state.range(1);
  for (auto _ : state) benchmark::DoNotOptimize(calc_null_distribution(p, q));
}
BENCHMARK(BM_null_distribution)->Args({10, 10})->Args({29, 29})->Args({15, 35});

void BM_critical_ks(benchmark::State& state) {
  const NullDistribution dist = calc_null_distribution(stage_p(state), stage_q(state));
  for (auto _ : state) benchmark::DoNotOptimize(detail::critical_ks(dist));
}
BENCHMARK(BM_critical_ks)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

void BM_out_CL(benchmark::State& state) {
  const NullDistribution dist = calc_null_distribution(stage_p(state), stage_q(state));
  const auto kcr = detail::critical_ks(dist);
  StepCounter counter;
  const ProgressHook hook = counter.hook();
  for (auto _ : state) benchmark::DoNotOptimize(detail::make_out_CL(kcr, dist.p, dist.q, hook));
}
BENCHMARK(BM_out_CL)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

void BM_out_k_F1H1(benchmark::State& state) {
  const std::int64_t p = stage_p(state), q = stage_q(state);
  StepCounter counter;
  const ProgressHook hook = counter.hook();
  for (auto _ : state) {
    const double k = calc_k(0.65, 0.75, p, q);
    benchmark::DoNotOptimize(detail::make_out_k_F1H1(k, p, q, hook));
  }
}
BENCHMARK(BM_out_k_F1H1)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// out_field with the scalar kernel on one thread (the formulas point by
// point), with the widest kernel on one thread, and with the widest kernel
// and the helper threads a run starts.
enum class Lattice { scalar_one_thread, vector_one_thread, vector_shared };

void out_field(benchmark::State& state, Lattice how) {
  const int n = static_cast<int>(state.range(0));
  const NullDistribution dist = calc_null_distribution(stage_p(state), stage_q(state));
  detail::LatticeOptions options;
  options.kernel = how == Lattice::scalar_one_thread ? &detail::scalar_kernel() : &detail::best_kernel();
  options.helpers = how == Lattice::vector_shared ? detail::lattice_helpers(n, usable_cpus() - 1) : 0;
  StepCounter counter;
  const ProgressHook hook = counter.hook();
  ResultTable shown = detail::make_out_field(dist, n, hook, options);
  for (auto _ : state) {
    shown = detail::make_out_field(dist, n, hook, options);
    benchmark::DoNotOptimize(shown.columns.data());
  }
  state.SetLabel(options.kernel->name);
}

void BM_out_field_scalar(benchmark::State& state) { out_field(state, Lattice::scalar_one_thread); }
void BM_out_field_vector(benchmark::State& state) { out_field(state, Lattice::vector_one_thread); }
void BM_out_field(benchmark::State& state) { out_field(state, Lattice::vector_shared); }
BENCHMARK(BM_out_field_scalar)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_out_field_vector)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_out_field)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A precise tail at P = Q = 2000: AUC 0.8203 (about 1e-300) from the exact
// counts, 1.4e9 steps of the product; AUC 0.6 (about 1e-28) by the saddle
// point, where the counts would be unstable.
void BM_precise_tail(benchmark::State& state) {
  const NullDistribution d = calc_null_distribution(2000, 2000);
  const double a = state.range(0) == 0 ? 0.8203 : 0.6;
  for (auto _ : state) benchmark::DoNotOptimize(precise_tail(d, a));
}
BENCHMARK(BM_precise_tail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
