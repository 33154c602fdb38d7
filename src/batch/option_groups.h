// Option groups: the options of tarvek-batch beyond the window's entries: scored cases instead of
// counts (--scores, --outcome, --score, --positive, --write-points), precise tails, curves compared
// (several --score, two --scores, --conf-level), and the
// spreading of a manifest over processes (--shard, --merge-summaries). Used by parse_options.
// Guarantees: a combination that cannot work is a usage error before any work starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace CLI {
class App;
}

namespace tarvek::batch {

// The values as CLI11 leaves them, before they are checked.
struct OptionGroups {
  std::vector<std::string> scores;  // one file, or two groups compared
  std::vector<std::string> score;   // one column, or several compared
  std::optional<std::string> outcome, positive, write_points, shard, conf_level;
  bool precise_tails = false;
  std::vector<std::string> merge_summaries;

  bool merging() const { return !merge_summaries.empty(); }
};

void add_option_groups(CLI::App& app, OptionGroups& groups);

// Checks the combinations and fills `options`; throws CLI::ValidationError.
// `out_given`: whether --out was on the command line (merging needs it).
void apply_option_groups(const OptionGroups& groups, bool out_given, BatchOptions& options);

}  // namespace tarvek::batch
