// Comparison text: a curve comparison as the plain answer's lines and as the members of the
// --json object (curves, paired_tests, equal_auc_test, unpaired_test, conf_level). Used by
// plain_answer and make_summary. Guarantees: numbers are the shortest texts that read back as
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

}  // namespace tarvek::batch
