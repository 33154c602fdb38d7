// Curve comparison: the ROC curves of several scores over the same cases, or of one score in two
// groups, with DeLong's intervals and tests. Used by run_analysis, the plain answer and --json.
// Guarantees: a test that cannot be computed (no variance, a singular covariance) says why in
// `notes` and leaves its values NaN; no p-value is a silent 0 (its base-10 logarithm is kept).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/scores_file.h"
#include "engine/auc_tests.h"

namespace tarvek::batch {

struct ComparedCurve {
  std::string score, group;  // the column and the scores file
  engine::AucEstimate estimate;
  engine::Tail p_value;      // the no-skill p-value, as the analysis gives it
};

struct ComparedPair {
  std::string a, b;          // score names (paired) or group files (unpaired)
  engine::DifferenceTest test;
};

struct CurveComparison {
  double conf_level = 0.95;
  std::vector<ComparedCurve> curves;             // command-line order; group by group
  std::vector<ComparedPair> paired;              // every pair of one group's scores
  std::optional<engine::EqualAucTest> equal_auc;  // three scores or more
  std::optional<ComparedPair> unpaired;          // two groups
  std::vector<std::string> notes;
};

// Whether a request compares curves: several scores, two groups or an
// explicit confidence level.
bool compares_curves(const AnalysisRequest& request);

// The score columns' names as the request gives them, the first one
// included ("score 2" when the column is the default second one).
std::vector<std::string> compared_score_names(const AnalysisRequest& request);

// `groups`: one or two groups' scores, each with the same columns.
CurveComparison compare_curves(const AnalysisRequest& request, const std::vector<Scores>& groups);

}  // namespace tarvek::batch
