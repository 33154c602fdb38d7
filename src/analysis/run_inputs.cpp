/*
 * Copies the state's accepted values into two plain structs, one to compute a run and one to draw
 * its tables.
 */
#include "analysis/run_inputs.h"

#include <utility>

namespace tarvek::analysis {

engine::RunInputs run_inputs(const AnalysisState& s) {
  engine::RunInputs in;
  in.p = *s.p;
  in.q = *s.q;
  in.n = *s.N;
  in.uauc = *s.uauc;
  in.f1 = *s.f1;
  in.h1 = *s.h1;
  in.ifault = s.ifault;
  in.raw_data = s.raw_data;
  return in;
}

RocFigureInputs figure_inputs(const AnalysisState& s, std::shared_ptr<const engine::RunResults> results) {
  RocFigureInputs in;
  in.results = std::move(results);
  // Must still be the N that `results` was computed with: lattice_squares throws unless out_field
  // has (N + 1)^2 rows, 121 for N = 10.
  in.n = *s.N;
  in.f1 = *s.f1;
  in.h1 = *s.h1;
  // An unset title becomes the single space that set_frame also puts in place of an empty one.
  in.title = s.ROCti_print.value_or(" ");
  in.view_style = s.act_view_style;
  return in;
}

}  // namespace tarvek::analysis
