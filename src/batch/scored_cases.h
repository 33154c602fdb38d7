// Scored cases: one analysis's scores file turned into what the window takes: the texts of P and Q
// and the user's ROC points. Used by run_analysis for --scores and the manifest's scores column.
// Guarantees: P and Q are the counts of the cases, never a number given beside them that differs;
// a file that cannot serve throws ScoresError with its reason and line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/scores_file.h"
#include "engine/tied_null.h"
#include "engine/user_roc_data.h"

namespace tarvek::batch {

struct ScoredCasesInfo {
  std::size_t cases = 0;
  std::size_t tied_groups = 0;  // scores shared by two cases or more
  std::size_t tied_cases = 0;
};

struct ScoredCases {
  std::string positives, negatives;  // P and Q as the window's entries would hold them
  engine::UserRocData points;
  engine::ScoreGroups groups;  // the cases of each point: their U and the null given their ties
  ScoredCasesInfo info;
  // When the request compares curves: each group's cases with every score
  // column named (the first group is the one above).
  std::vector<Scores> compared;
};

// Reads `request.scores` (from `in` when it is "-"; a "-" without a stream
// fails as a missing file) and builds the points. A P or Q text given in the
// request must name the same count (any notation of the same whole number).
ScoredCases read_scored_cases(const AnalysisRequest& request, std::istream* in);

// The warning for tied scores: the data's p-value comes from the null
// distribution given the ties, the AUC's and the ellipse's do not.
std::string ties_warning(const ScoredCasesInfo& info);

}  // namespace tarvek::batch
