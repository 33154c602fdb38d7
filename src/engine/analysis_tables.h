// Analysis tables: one run of the significance analysis, from the accepted
// inputs to the five result tables and the scalar results.
// Used by the run control; a run either completes or throws, never half.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/result_table.h"
#include "engine/user_roc_data.h"

namespace tarvek::engine {

struct RunInputs {
  std::int64_t p = 0, q = 0;
  int n = 0;  // lattice resolution N, 1 ... max_resolution
  double uauc = 0, f1 = 0, h1 = 0;
  int ifault = 0;
  SharedUserRocData raw_data;  // none when null
  // At most this many helper threads for the lattice besides the calling
  // thread: the caller's thread budget less one, decided by the program's top
  // (the window's start-up, tarvek-batch's options); 0 keeps the lattice on
  // the calling thread. The engine never asks for the CPUs itself.
  int max_lattice_helpers = 0;
};

struct RunResults {
  ResultTable out_field, out_CL, out_p, out_F1H1, out_k_F1H1;
  double valys = 0;  // p-value of the user-defined AUC
  double mvals = 0;  // p-value of the k-ellipse through (F1, H1)
  double mauc = 0;   // AUC of that ellipse
  // Only when raw_data holds points. The area as computed; its p-value in the
  // exact regime at the grid AUC it is within rounding of (grid_data_auc).
  std::optional<double> area, PVAUC_file;
};

// Called with a number of steps; the run reports 1001 times 1, then N + 1
// times N + 1, then 1001 times 1, always on the thread that called
// calc_results (helper threads share the lattice but never report). May be
// empty.
using ProgressHook = std::function<void(std::int64_t steps)>;

// Total of the steps one run reports: 2002 + (N + 1)^2.
std::int64_t progress_steps(int n);

// Throws EngineError when the inputs are out of range or a critical
// k-ellipse cannot be computed; the caller's previous results stay as they
// are because nothing is returned.
RunResults calc_results(const RunInputs& in, const ProgressHook& report_progress);

// Trapezoid AUC of the curve (0, 0), the points in their order, (1, 1).
// Throws EngineError when x and y differ in length.
double calc_data_auc(const UserRocData& data);

}  // namespace tarvek::engine
