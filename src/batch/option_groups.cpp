#include "batch/option_groups.h"

#include <CLI/CLI.hpp>

#include <utility>

#include "batch/manifest_shard.h"

namespace tarvek::batch {

void add_option_groups(CLI::App& app, OptionGroups& g) {
  app.add_option("--scores", g.scores,
                 "CSV or TSV file of scored cases, one a row, with a header: P, Q and the ROC points come from "
                 "it; - reads standard input")
      ->type_name("FILE");
  app.add_option("--outcome", g.outcome, "Column of the outcome in --scores (default: the first)")->type_name("NAME");
  app.add_option("--score", g.score, "Column of the score in --scores (default: the second)")->type_name("NAME");
  app.add_option("--positive", g.positive,
                 "Outcome value of an event (default: 1, true or yes; 0, false or no are non-events)")
      ->type_name("VALUE");
  app.add_option("--write-points", g.write_points,
                 "Write the ROC points of --scores as a data file the window loads")
      ->type_name("FILE");
  app.add_flag("--precise-tails", g.precise_tails,
               "JSON and summary p-values as tails from the exact U distribution, kept far below 1e-16");
  app.add_option("--shard", g.shard, "Run only rows K, K+N, K+2N, ... of --manifest (for job arrays)")
      ->type_name("K/N");
  app.add_option("--merge-summaries", g.merge_summaries,
                 "Join the summaries of a manifest's shards into the file --out names, in manifest order")
      ->type_name("FILE")
      ->expected(1, -1);
}

void apply_option_groups(const OptionGroups& g, bool out_given, BatchOptions& o) {
  if (g.merging()) {
    if (o.manifest || !o.analysis.positives.empty() || !o.analysis.negatives.empty() || g.scores)
      throw CLI::ValidationError("--merge-summaries", "is a run of its own: give only the summaries and --out");
    if (!out_given) throw CLI::ValidationError("--merge-summaries", "needs --out FILE, the merged summary");
    for (const std::string& f : g.merge_summaries) o.merge_summaries.emplace_back(f);
    return;
  }
  if (g.shard) {
    if (!o.manifest) throw CLI::ValidationError("--shard", "needs --manifest");
    o.shard = parse_shard(*g.shard);
    if (!o.shard)
      throw CLI::ValidationError("--shard", "must be K/N with whole numbers 1 <= K <= N <= " +
                                                std::to_string(max_shards) + ", not \"" + *g.shard + "\"");
  }
  if (g.scores) {
    if (o.analysis.data) throw CLI::ValidationError("--scores", "and --data both give the ROC points; give one");
    if (*g.scores == "-" && o.manifest)
      throw CLI::ValidationError("--scores", "- (standard input) cannot serve the rows of a manifest");
    o.analysis.scores = *g.scores;
  }
  using Named = std::pair<const char*, const std::optional<std::string>*>;
  for (const auto& [name, value] : {Named{"--outcome", &g.outcome}, Named{"--score", &g.score},
                                    Named{"--positive", &g.positive}, Named{"--write-points", &g.write_points}})
    if (value->has_value() && !g.scores && !o.manifest)
      throw CLI::ValidationError(name, "needs --scores (or a manifest with a scores column)");
  if (g.outcome) o.analysis.scores_options.outcome_column = *g.outcome;
  if (g.score) o.analysis.scores_options.score_column = *g.score;
  if (g.positive) {
    if (g.positive->empty()) throw CLI::ValidationError("--positive", "must not be empty");
    o.analysis.scores_options.positive = *g.positive;
  }
  if (g.write_points) o.output.points_file = *g.write_points;
  o.analysis.precise_tails = g.precise_tails;
}

}  // namespace tarvek::batch
