// Export speed at N = 1000: the lattice table (1002001 rows) as CSV to a file, and the whole zip
// archive (the run's two ROC figures as PNG at the window's canvas size, 695 x 600 pixels, and the
// five tables as CSV, Deflate). Goals on the project machine: CSV under 0.25 s, archive at most
// 1.5 times the CSV (it deflates on every core); "bytes" counts what reaches the disk.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <memory>

#include "analysis/roc_figures.h"
#include "engine/analysis_tables.h"
#include "engine/usable_cpus.h"
#include "export/csv_table.h"
#include "export/default_names.h"
#include "export/results_archive.h"
#include "export/zip_archive.h"

namespace {

namespace fs = std::filesystem;
namespace ex = tarvek::exporting;
using tarvek::engine::RunInputs;
using tarvek::engine::RunResults;

RunResults results_at(int n) {
  RunInputs in;
  in.p = 15;
  in.q = 35;
  in.n = n;
  in.uauc = 0.51;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.max_lattice_helpers = tarvek::engine::usable_cpus() - 1;
  return tarvek::engine::calc_results(in, {});
}

// CPU time of the whole process, every thread's, in seconds: the archive
// shares its work between threads, so the main thread's alone says little.
double process_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

fs::path bench_path(const std::string& name) {
  return fs::temp_directory_path() / ("tarvek-bench-" + std::to_string(::getpid()) + "-" + name);
}

void BM_csv_out_field(benchmark::State& state) {
  const RunResults r = results_at(static_cast<int>(state.range(0)));
  const fs::path path = bench_path("out_field.csv");
  const double cpu0 = process_cpu_s();
  for (auto _ : state) ex::write_csv_file(r.out_field, path, ex::LineEnd::lf);
  state.counters["process_cpu_ms"] = (process_cpu_s() - cpu0) * 1e3 / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fs::file_size(path));
  fs::remove(path);
}
BENCHMARK(BM_csv_out_field)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_save_zip(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto r = std::make_shared<const RunResults>(results_at(n));
  tarvek::analysis::RocFigureInputs in;
  in.results = r;
  in.n = n;
  in.f1 = 0.65;
  in.h1 = 0.75;
  in.title = " ";
  in.view_style = "earth";
  tarvek::analysis::RocFigures figures = tarvek::analysis::roc_figures(in, tarvek::engine::UserRocData::none());
  // As the window saves them: the canvas's size at 100 dpi.
  for (tarvek::figure::Figure* f : {&figures.fig1, &figures.fig2}) {
    f->width_in = 695 / f->dpi;
    f->height_in = 600 / f->dpi;
  }
  const std::vector<ex::ZipEntry> entries =
      ex::results_zip_entries(figures.fig1, ex::roc_curve_name(15, 35), figures.fig2,
                              ex::plot_f1h1_name(0.65, 0.75), *r, ex::LineEnd::lf);
  const fs::path chosen = bench_path("results.zip");
  fs::path archive;
  const double cpu0 = process_cpu_s();
  const int helpers = tarvek::engine::usable_cpus() - 1;  // as the window's budget allows
  for (auto _ : state) archive = ex::save_zip_archive(chosen, entries, ex::WorkFolderName::beside, helpers);
  state.counters["process_cpu_ms"] = (process_cpu_s() - cpu0) * 1e3 / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fs::file_size(archive));
  fs::remove(archive);
}
BENCHMARK(BM_save_zip)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
