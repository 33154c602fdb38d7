// Batch analysis: one analysis from the entry texts to the results, through
// the window's own validation, data-file reader and engine. Used by the
// single run and by every manifest row. Guarantees: nothing is computed
// when the inputs hold a critical fault or the data file cannot be read.
#pragma once

#include <array>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "batch/batch_options.h"
#include "batch/curve_comparison.h"
#include "batch/scored_cases.h"
#include "engine/analysis_tables.h"

namespace tarvek::batch {

struct AnalysisOutcome {
  AnalysisRequest request;
  // Accepted values, messages and fault level exactly as a first Plot press
  // in the window would leave them (the data file's message included).
  analysis::AnalysisState state;
  bool data_failed = false;            // the data file could not be read
  std::string engine_error;            // the analysis could not be computed
  std::shared_ptr<engine::RunResults> results;  // set when computed
  bool normal_approximation = false;
  std::array<double, 3> critical_auc{};  // at 10 %, 5 % and 1 %
  std::optional<ScoredCasesInfo> scored;  // set when P, Q and the points came from scores
  // Once computed: the null distribution behind the data's p-value, "untied"
  // or, for scored cases with tied scores, "ties" (the permutation null of U
  // given the tied groups). The AUC's and the ellipse's are always untied.
  std::string null_distribution;
  // With --precise-tails, once computed: the p-values of the AUC, of the
  // (F1, H1) ellipse and of the data as tails, and their base-10 logarithms
  // (-inf for a tail of 0), which hold a tail below the double's range.
  struct PreciseTails {
    double auc = 0, ellipse = 0;
    std::optional<double> data;
    double auc_log10 = 0, ellipse_log10 = 0;
    std::optional<double> data_log10;
  };
  std::optional<PreciseTails> precise;
  // The program's own warnings beside the window's messages (tied scores, a
  // data file whose points step back in false-alarm rate, a tail below the
  // double's range).
  std::vector<std::string> warnings;
  // Several scores or two groups: their curves compared (once computed).
  std::optional<CurveComparison> comparison;
  // Their scores, group by group, kept for the figure of the curves.
  std::vector<Scores> compared_scores;

  bool computed() const { return results != nullptr; }
};

// Runs one analysis. `data_stream` serves a data path of "-" (standard
// input); a "-" without a stream fails like a missing file.
// `helpers`: the helper threads the analysis may start besides the calling
// one (the engine's lattice, the data-file reader), its thread budget less one.
AnalysisOutcome run_analysis(const AnalysisRequest& request, std::istream* data_stream, int helpers = 0);

}  // namespace tarvek::batch
