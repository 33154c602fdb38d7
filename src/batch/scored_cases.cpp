#include "batch/scored_cases.h"

#include <cmath>
#include <utility>

#include "analysis/number_reading.h"
#include "batch/roc_points.h"
#include "batch/scores_file.h"

namespace tarvek::batch {

namespace {

// A count given on the command line or in a manifest beside the scores.
void check_count(const std::string& given, std::size_t counted, const char* name, const char* what,
                 const std::string& source) {
  if (given.empty()) return;
  const std::optional<double> v = analysis::read_number(given);
  if (v && *v == static_cast<double>(counted)) return;
  throw ScoresError(std::string(name) + " is " + std::to_string(counted) + " (the " + what + " in the scores file \"" +
                    source + "\") but was given as " + given + "; leave it out or make them agree");
}

}  // namespace

ScoredCases read_scored_cases(const AnalysisRequest& request, std::istream* in) {
  const std::string& source = *request.scores;
  Scores scores;
  if (source == "-") {
    if (in == nullptr) throw ScoresError("scores file \"-\": standard input cannot serve here");
    scores = read_scores_stream(*in, source, request.scores_options);
  } else {
    scores = read_scores_file(source, request.scores_options);
  }
  check_count(request.positives, scores.events.size(), "P", "events", source);
  check_count(request.negatives, scores.non_events.size(), "Q", "non-events", source);

  ScoredCases out;
  out.positives = std::to_string(scores.events.size());
  out.negatives = std::to_string(scores.non_events.size());
  out.info.cases = scores.events.size() + scores.non_events.size();
  RocPoints points = roc_points(std::move(scores.events), std::move(scores.non_events));
  out.info.tied_groups = points.tied_groups;
  out.info.tied_cases = points.tied_cases;
  out.groups = std::move(points.groups);
  out.points = engine::UserRocData::points(std::move(points.x), std::move(points.y));
  return out;
}

std::string ties_warning(const ScoredCasesInfo& info) {
  return std::to_string(info.tied_cases) + " of the " + std::to_string(info.cases) + " cases share their score (" +
         std::to_string(info.tied_groups) + " tied group" + (info.tied_groups == 1 ? "" : "s") +
         "); each group is one diagonal step of the curve, and the data's p-value is that of the null distribution "
         "given these ties";
}

}  // namespace tarvek::batch
