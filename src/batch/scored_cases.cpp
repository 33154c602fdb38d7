/*
 * Reads the scores of one request, checks them against any P and Q given, and builds the curve's
 * points from them. The order of steps matters, because building the points consumes the score
 * lists: the copy for a comparison, the checks and the counts all come first. When curves are
 * compared, the first group's scores go into the list before those of a second file.
 */
#include "batch/scored_cases.h"

#include <cmath>
#include <utility>

#include "analysis/number_reading.h"
#include "batch/curve_comparison.h"
#include "batch/roc_points.h"
#include "batch/scores_file.h"

namespace tarvek::batch {

namespace {

// A count given on the command line or in a manifest beside the scores.
void check_count(const std::string& given, std::size_t counted, const char* name, const char* what,
                 const std::string& source) {
  // An empty text means that no count was given, so there is nothing to contradict.
  if (given.empty()) return;
  const std::optional<double> v = analysis::read_number(given);
  // Compared as numbers, not as text, so the notation does not matter; a text that reads as no
  // number ends in the same error as a wrong count.
  if (v && *v == static_cast<double>(counted)) return;
  throw ScoresError(std::string(name) + " is " + std::to_string(counted) + " (the " + what + " in the scores file \"" +
                    source + "\") but was given as " + given + "; leave it out or make them agree");
}

Scores read_group(const std::string& source, const AnalysisRequest& request, std::istream* in) {
  const ScoresOptions& options = request.scores_options;
  if (source != "-") return read_scores_file(source, options, request.more_score_columns);
  if (in == nullptr) throw ScoresError("scores file \"-\": standard input cannot serve here");
  return read_scores_stream(*in, source, options, request.more_score_columns);
}

}  // namespace

ScoredCases read_scored_cases(const AnalysisRequest& request, std::istream* in) {
  const std::string& source = *request.scores;
  Scores scores = read_group(source, request, in);
  std::vector<Scores> compared;
  if (compares_curves(request)) {
    // The first column is sorted into the curve's points below: a copy of it stays.
    Scores kept;
    kept.events = scores.events;
    kept.non_events = scores.non_events;
    // The further columns can be moved rather than copied, since the curve below is built from the
    // first column alone.
    kept.more_events = std::move(scores.more_events);
    kept.more_non_events = std::move(scores.more_non_events);
    compared.push_back(std::move(kept));
    if (request.second_scores) compared.push_back(read_group(*request.second_scores, request, in));
  }
  // Only the first file's cases are held against the given P and Q; a second file is not counted
  // here.
  check_count(request.positives, scores.events.size(), "P", "events", source);
  check_count(request.negatives, scores.non_events.size(), "Q", "non-events", source);

  ScoredCases out;
  out.positives = std::to_string(scores.events.size());
  out.negatives = std::to_string(scores.non_events.size());
  out.info.cases = scores.events.size() + scores.non_events.size();
  // Both lists are empty after this call, so a size read from them later would be 0.
  RocPoints points = roc_points(std::move(scores.events), std::move(scores.non_events));
  out.info.tied_groups = points.tied_groups;
  out.info.tied_cases = points.tied_cases;
  out.groups = std::move(points.groups);
  out.points = engine::UserRocData::points(std::move(points.x), std::move(points.y));
  out.compared = std::move(compared);
  return out;
}

// Does not test whether there are ties: with none it would still return a sentence, starting with
// 0, so the caller decides when it applies.
std::string ties_warning(const ScoredCasesInfo& info) {
  return std::to_string(info.tied_cases) + " of the " + std::to_string(info.cases) + " cases share their score (" +
         std::to_string(info.tied_groups) + " tied group" + (info.tied_groups == 1 ? "" : "s") +
         "); each group is one diagonal step of the curve, and the data's p-value is that of the null distribution "
         "given these ties";
}

}  // namespace tarvek::batch
