#include "batch/batch_analysis.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "analysis/run_inputs.h"
#include "analysis/user_roc_file.h"
#include "analysis/validation.h"
#include "batch/interrupt.h"
#include "batch/tail_text.h"
#include "engine/data_auc_grid.h"
#include "engine/engine_error.h"
#include "engine/null_distribution.h"
#include "engine/precise_tail.h"
#include "engine/tied_null.h"

namespace tarvek::batch {

namespace {

// The window's colours do not matter here: only the accepted values and the
// messages of the press are used.
const analysis::EntryLook no_look{"black", "white"};

analysis::UserRocReading read_data(const std::string& path, std::istream* data_stream, int helpers) {
  if (path == "-") {
    if (data_stream == nullptr)
      return {engine::UserRocData::failed(), analysis::roc_path_message};
    analysis::UserRocReading reading = analysis::read_user_roc_data(*data_stream);
    // A signal cut the input short: what was read is not the data.
    stop_if_interrupted();
    return reading;
  }
  return analysis::read_user_roc_data(path, helpers);
}

// The scored cases behind the data's points, when they came from scores: their
// U is known exactly, so the data's p-value need not be read from the area.
struct ScoredData {
  engine::ScoreGroups groups;
  std::int64_t twice_u = 0;
  bool tied = false;
};

// The data's p-value of scored cases: with ties, from the null given them;
// without, in the exact regime, at the grid AUC of their U. The normal
// regime without ties keeps the area's, a continuous function that rounding
// moves by ulps only.
void set_scored_data_p_value(AnalysisOutcome& out, const engine::NullDistribution& dist, const ScoredData& d) {
  engine::RunResults& r = *out.results;
  if (d.tied) {
    r.PVAUC_file = engine::tied_p_value(d.groups, d.twice_u, false);
    out.null_distribution = "ties";
  } else if (dist.approx_case == 0 && d.twice_u % 2 == 0) {
    r.PVAUC_file = engine::calc_p_value(dist, engine::grid_auc_of_u(dist, d.twice_u / 2));
  }
}

// The data's p-value as a tail, at the AUC set_scored_data_p_value or
// calc_results chose: the tied null's is a count ratio (exact regime) or
// erfc (normal regime); untied scored cases of the exact regime stand at the
// grid AUC of their U.
std::optional<engine::PreciseTail> precise_data_tail(const AnalysisOutcome& out, const engine::NullDistribution& dist,
                                                     const std::optional<ScoredData>& scored) {
  const engine::RunResults& r = *out.results;
  if (!r.area) return std::nullopt;
  if (scored && scored->tied) {
    const double v = engine::tied_p_value(scored->groups, scored->twice_u, true);
    return engine::PreciseTail{v, std::log10(v), true};
  }
  if (scored && dist.approx_case == 0 && scored->twice_u % 2 == 0)
    return engine::precise_tail(dist, engine::grid_auc_of_u(dist, scored->twice_u / 2));
  return engine::precise_tail(dist, engine::grid_data_auc(dist, *r.area, out.state.raw_data->x.size()));
}

// The three p-values as tails. One below the smallest double that keeps all
// its digits (2.2e-308) is said, with the field that holds it whole.
void add_precise_tails(AnalysisOutcome& out, const engine::NullDistribution& dist,
                       const std::optional<ScoredData>& scored) {
  const engine::RunResults& r = *out.results;
  AnalysisOutcome::PreciseTails t;
  const engine::PreciseTail auc = engine::precise_tail(dist, *out.state.uauc);
  const engine::PreciseTail ellipse = engine::precise_tail(dist, r.mauc);
  t.auc = auc.value;
  t.auc_log10 = auc.log10;
  t.ellipse = ellipse.value;
  t.ellipse_log10 = ellipse.log10;
  const std::optional<engine::PreciseTail> data = precise_data_tail(out, dist, scored);
  if (data) {
    t.data = data->value;
    t.data_log10 = data->log10;
  }
  const std::pair<const char*, std::optional<engine::PreciseTail>> named[] = {
      {"p_value_auc", auc}, {"ellipse_p_value", ellipse}, {"data_p_value", data}};
  for (const auto& [name, v] : named)
    if (v && v->value < DBL_MIN && std::isfinite(v->log10))
      out.warnings.push_back(std::string(name) + " is " + tail_text(v->value, v->log10) +
                             ", below the double's range (2.2e-308): " + name + "_log10 holds it whole");
  out.precise = t;
}

// The trapezoid area takes the points in file order: a step back in false
// alarm rate subtracts, and the area can even be negative.
void warn_steps_back(AnalysisOutcome& out, const engine::UserRocData& data) {
  std::size_t back = 0;
  double previous = 0;
  for (const double x : data.x) {
    if (x < previous) ++back;
    if (!std::isnan(x)) previous = x;
  }
  if (1.0 < previous) ++back;
  if (back == 0) return;
  out.warnings.push_back("the data file's points are not in increasing false alarm rate (" + std::to_string(back) +
                         " step" + (back == 1 ? "" : "s") +
                         " back); the trapezoid area takes them in file order, subtracts where the curve steps "
                         "back and can even be negative");
}

}  // namespace

AnalysisOutcome run_analysis(const AnalysisRequest& request, std::istream* data_stream, int helpers) {
  AnalysisOutcome out;
  out.request = request;
  analysis::AnalysisState& s = out.state;
  s.act_view_style = request.view;

  analysis::EntryTexts texts{request.positives, request.negatives, request.resolution,
                             request.auc,       request.f1,        request.h1,
                             request.title};
  std::optional<ScoredCases> scored;
  std::optional<ScoredData> scored_data;
  std::string scores_error;
  if (request.scores) {
    try {
      scored = read_scored_cases(request, data_stream);
      texts.positives = scored->positives;
      texts.negatives = scored->negatives;
    } catch (const ScoresError& e) {
      scores_error = e.what();
      // Counts the file would have given: no message of their own.
      if (texts.positives.empty()) texts.positives = "1";
      if (texts.negatives.empty()) texts.negatives = "1";
    }
  }
  std::vector<analysis::WidgetEffect> effects;  // the window's colours; nothing to show here
  analysis::validate_inputs(texts, no_look, s, effects);

  if (!scores_error.empty()) {
    s.input_error_message.critical.insert(s.input_error_message.critical.begin(), scores_error);
    s.ifault = 2;
  } else if (scored) {
    // The points take the path of a data file's.
    s.inFile = *request.scores;
    s.raw_data = engine::share(std::move(scored->points));
    out.scored = scored->info;
    scored_data = ScoredData{std::move(scored->groups), 0, scored->info.tied_groups > 0};
    scored_data->twice_u = engine::twice_u(scored_data->groups);
    if (scored->info.tied_groups > 0) out.warnings.push_back(ties_warning(scored->info));
  } else if (request.data) {
    // The data-file step of a press: a file that cannot be read adds the
    // reader's message to the non-critical list, as in the window.
    s.inFile = *request.data;
    analysis::UserRocReading reading = read_data(*request.data, data_stream, helpers);
    s.raw_data = engine::share(std::move(reading.data));
    if (!reading.message.empty()) {
      analysis::add_non_critical(s, reading.message);
      out.data_failed = true;
    } else if (s.raw_data->has_points()) {
      warn_steps_back(out, *s.raw_data);
    }
  }
  if (s.ifault == 2 || out.data_failed) return out;

  engine::RunInputs in = analysis::run_inputs(s);
  in.max_lattice_helpers = helpers;
  try {
    out.results = std::make_shared<engine::RunResults>(engine::calc_results(in, {}));
    const engine::NullDistribution dist = engine::calc_null_distribution(in.p, in.q);
    out.normal_approximation = dist.approx_case == 1;
    out.critical_auc = {dist.auccr[1], dist.auccr[2], dist.auccr[3]};
    out.null_distribution = "untied";
    if (scored_data) set_scored_data_p_value(out, dist, *scored_data);
    if (request.precise_tails) add_precise_tails(out, dist, scored_data);
    if (scored && !scored->compared.empty()) {
      out.comparison = compare_curves(request, scored->compared);
      out.warnings.insert(out.warnings.end(), out.comparison->notes.begin(), out.comparison->notes.end());
      out.compared_scores = std::move(scored->compared);
    }
  } catch (const engine::DelongError& e) {
    out.results.reset();
    out.engine_error = e.what();
  } catch (const engine::EngineError& e) {
    out.results.reset();
    out.engine_error = e.what();
  }
  return out;
}

}  // namespace tarvek::batch
