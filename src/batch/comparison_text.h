// Comparison text: a curve comparison as the plain answer's lines, the members of the --json
// object (curves, paired_tests, equal_auc_test, unpaired_test, conf_level) and the manifest
// summary's columns. Used by plain_answer and make_summary. Guarantees: numbers are the shortest texts that read back as
// the same doubles; NaN is null; a tail below the doubles keeps its base-10 log in *_log10.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "batch/curve_comparison.h"

namespace tarvek::batch {

// One JSON member: its name and its value as JSON text (several lines for
// an array, indented by two spaces per level from the member's own line).
using JsonMember = std::pair<std::string, std::string>;

std::vector<JsonMember> comparison_json(const CurveComparison& c);

// The lines of the plain answer, each ending in a line break.
std::string comparison_plain(const CurveComparison& c);

// The manifest summary's columns of a comparison, in this order: conf_level,
// compare_curves ("a: 0.81 (0.75 to 0.87), p-value 1.2e-05; b: ..."),
// compare_paired ("a - b: 0.11 (0.03 to 0.19), p-value 0.0061; ..."),
// equal_auc_chi2 and equal_auc_p_value (empty below three curves or when undefined).
inline constexpr const char* comparison_column_names[] = {"conf_level", "compare_curves", "compare_paired",
                                                          "equal_auc_chi2", "equal_auc_p_value"};
std::vector<std::string> comparison_columns(const CurveComparison& c);

}  // namespace tarvek::batch
