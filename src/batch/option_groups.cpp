/*
 * Declares the options for scores, shards and merging, and carries them into BatchOptions in two
 * steps. add_option_groups binds them to fields of OptionGroups, which CLI11 fills while parsing;
 * apply_option_groups then checks the combinations and throws CLI::ValidationError at the first
 * that cannot serve, leaving o partly filled. It reads the manifest, data file, positives and
 * negatives from o, so these must be set before the call.
 */
#include "batch/option_groups.h"

#include <CLI/CLI.hpp>

#include <utility>

#include "analysis/number_reading.h"
#include "batch/manifest_shard.h"
#include "text/ascii_lower.h"
#include "text/quoted.h"

namespace tarvek::batch {

namespace {

// Several score columns, two groups, the confidence level.
void apply_compared_curves(const OptionGroups& g, BatchOptions& o) {
  for (std::size_t i = 0; i < g.score.size(); ++i) {
    if (g.score[i].empty()) throw CLI::ValidationError("--score", "a score's name must not be empty");
    // Compares each name with those before it, ignoring ASCII case, so "Risk,risk" is refused as a
    // repeat.
    for (std::size_t j = 0; j < i; ++j)
      if (text::ascii_lower(g.score[i]) == text::ascii_lower(g.score[j]))
        throw CLI::ValidationError("--score", "names " + text::quoted(g.score[i]) + " twice");
  }
  if (g.score.size() > max_compared_scores)
    throw CLI::ValidationError("--score", "names " + std::to_string(g.score.size()) + " scores; at most " +
                                              std::to_string(max_compared_scores) + " are compared at once");
  if (g.scores.size() > 2)
    throw CLI::ValidationError("--scores", "is given at most twice: the cases of two groups compared");
  if (g.scores.size() == 2 && o.manifest)
    throw CLI::ValidationError("--manifest", "compares no groups: a row reads one scores file; give the second "
                                             "--scores without it");
  if (g.scores.size() == 2) {
    if (g.score.size() > 1)
      throw CLI::ValidationError("--scores", "given twice compares one score in two groups; give one --score");
    // Standard input can be read through only once, so a second group would find nothing left.
    if (g.scores[0] == "-" && g.scores[1] == "-")
      throw CLI::ValidationError("--scores", "- (standard input) can serve one group only");
    o.analysis.second_scores = g.scores[1];
  }
  // The first name goes to score_column in apply_option_groups: for a,b,c this list holds b and c.
  // An empty list has to start at begin() + 0, as stepping past its end is undefined.
  o.analysis.more_score_columns.assign(g.score.begin() + (g.score.empty() ? 0 : 1), g.score.end());
  if (g.conf_level) {
    if (g.scores.empty() && !o.manifest)
      throw CLI::ValidationError("--conf-level", "needs --scores (or a manifest with a scores column)");
    const std::optional<double> level = analysis::read_number(*g.conf_level);
    // Written as a negated range so that a NaN, which fails every comparison, is refused along
    // with 0 and 1.
    if (!level || !(*level > 0 && *level < 1))
      throw CLI::ValidationError("--conf-level", "must be a number between 0 and 1 (0.95 for 95 %), not " +
                                                      text::quoted(*g.conf_level));
    o.analysis.conf_level = *level;
    // The value alone cannot tell an explicit 0.95 from the default.
    o.analysis.conf_level_given = true;
  }
}

}  // namespace

// CLI11 keeps references to the fields of g, so g must outlive the parsing of app.
void add_option_groups(CLI::App& app, OptionGroups& g) {
  // One file per occurrence keeps the option from swallowing the arguments after it; TakeAll keeps
  // the repeats in order, so the first group is scores[0] and the second scores[1].
  app.add_option("--scores", g.scores,
                 "CSV or TSV file of scored cases, one a row, with a header: P, Q and the ROC points come from "
                 "it; - reads standard input. Given twice: two independent groups, their curves compared")
      ->type_name("FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--outcome", g.outcome, "Column of the outcome in --scores (default: the first)")->type_name("NAME");
  // The delimiter splits each value, so "--score a,b" and "--score a --score b" give the same
  // list.
  app.add_option("--score", g.score,
                 "Column of the score in --scores (default: the second); several (repeated or NAME,NAME): their "
                 "curves compared, at most " + std::to_string(max_compared_scores))
      ->type_name("NAME")
      ->delimiter(',');
  app.add_option("--conf-level", g.conf_level,
                 "Confidence level of the AUCs' intervals and their differences' (default 0.95)")
      ->type_name("LEVEL");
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
  // Takes one or more files after a single option, with no upper limit.
  app.add_option("--merge-summaries", g.merge_summaries,
                 "Join the summaries of a manifest's shards into the file --out names, in manifest order")
      ->type_name("FILE")
      ->expected(1, -1);
}

void apply_option_groups(const OptionGroups& g, bool out_given, BatchOptions& o) {
  // Merging runs no analysis, so this branch fills only merge_summaries and returns before the
  // other groups are looked at.
  if (g.merging()) {
    if (o.manifest || !o.analysis.positives.empty() || !o.analysis.negatives.empty() || !g.scores.empty())
      throw CLI::ValidationError("--merge-summaries", "is a run of its own: give only the summaries and --out");
    if (!out_given) throw CLI::ValidationError("--merge-summaries", "needs --out FILE, the merged summary");
    for (const std::string& f : g.merge_summaries) o.merge_summaries.emplace_back(f);
    return;
  }
  if (g.shard) {
    if (!o.manifest) throw CLI::ValidationError("--shard", "needs --manifest");
    // Texts such as "3/2" or "0/4" come back empty and are reported below.
    o.shard = parse_shard(*g.shard);
    if (!o.shard)
      throw CLI::ValidationError("--shard", "must be K/N with whole numbers 1 <= K <= N <= " +
                                                std::to_string(max_shards) + ", not \"" + *g.shard + "\"");
  }
  if (!g.scores.empty()) {
    if (o.analysis.data) throw CLI::ValidationError("--scores", "and --data both give the ROC points; give one");
    // Only the first file needs this test: two files with a manifest are refused in
    // apply_compared_curves.
    if (g.scores.front() == "-" && o.manifest)
      throw CLI::ValidationError("--scores", "- (standard input) cannot serve the rows of a manifest");
    o.analysis.scores = g.scores.front();
  }
  using Named = std::pair<const char*, const std::optional<std::string>*>;
  // With a manifest these pass without --scores, since its scores column may supply the file;
  // scores_conflict then checks --write-points for each row.
  for (const auto& [name, value] : {Named{"--outcome", &g.outcome}, Named{"--positive", &g.positive},
                                    Named{"--write-points", &g.write_points}})
    if (value->has_value() && g.scores.empty() && !o.manifest)
      throw CLI::ValidationError(name, "needs --scores (or a manifest with a scores column)");
  if (!g.score.empty() && g.scores.empty() && !o.manifest)
    throw CLI::ValidationError("--score", "needs --scores (or a manifest with a scores column)");
  if (g.outcome) o.analysis.scores_options.outcome_column = *g.outcome;
  if (!g.score.empty()) o.analysis.scores_options.score_column = g.score.front();
  // Runs after the first file and first score are stored, and adds only the second group, the
  // further scores and the level.
  apply_compared_curves(g, o);
  if (g.positive) {
    if (g.positive->empty()) throw CLI::ValidationError("--positive", "must not be empty");
    o.analysis.scores_options.positive = *g.positive;
  }
  // Kept as given here; in a manifest run read_manifest joins it to each row's out folder.
  if (g.write_points) o.output.points_file = *g.write_points;
  o.analysis.precise_tails = g.precise_tails;
}

}  // namespace tarvek::batch
