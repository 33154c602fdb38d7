#include "batch/batch_analysis.h"

#include "analysis/run_inputs.h"
#include "analysis/user_roc_file.h"
#include "analysis/validation.h"
#include "engine/engine_error.h"
#include "engine/null_distribution.h"
#include "engine/precise_tail.h"

namespace tarvek::batch {

namespace {

// The window's colours do not matter here: only the accepted values and the
// messages of the press are used.
const analysis::EntryLook no_look{"black", "white"};

analysis::UserRocReading read_data(const std::string& path, std::istream* data_stream) {
  if (path == "-") {
    if (data_stream == nullptr)
      return {engine::UserRocData::failed(), analysis::roc_path_message};
    return analysis::read_user_roc_data(*data_stream);
  }
  return analysis::read_user_roc_data(path);
}

// The three p-values as tails. In the normal regime a tail is never 0: one
// that reads 0 lies below the smallest double, which is said.
void add_precise_tails(AnalysisOutcome& out, const engine::NullDistribution& dist) {
  const engine::RunResults& r = *out.results;
  AnalysisOutcome::PreciseTails t;
  t.auc = engine::precise_p_value(dist, *out.state.uauc);
  t.ellipse = engine::precise_p_value(dist, r.mauc);
  if (r.area) t.data = engine::precise_p_value(dist, *r.area);
  const std::pair<const char*, std::optional<double>> named[] = {
      {"p_value_auc", t.auc}, {"ellipse_p_value", t.ellipse}, {"data_p_value", t.data}};
  for (const auto& [name, v] : named)
    if (dist.approx_case == 1 && v && *v == 0.0)
      out.warnings.push_back(std::string(name) + " lies below 4.9e-324, the smallest number a double holds; 0 is given");
  out.precise = t;
}

}  // namespace

AnalysisOutcome run_analysis(const AnalysisRequest& request, std::istream* data_stream, int max_lattice_helpers) {
  AnalysisOutcome out;
  out.request = request;
  analysis::AnalysisState& s = out.state;
  s.act_view_style = request.view;

  analysis::EntryTexts texts{request.positives, request.negatives, request.resolution,
                             request.auc,       request.f1,        request.h1,
                             request.title};
  std::optional<ScoredCases> scored;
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
    if (scored->info.tied_groups > 0) out.warnings.push_back(ties_warning(scored->info));
  } else if (request.data) {
    // The data-file step of a press: a file that cannot be read adds the
    // reader's message to the non-critical list, as in the window.
    s.inFile = *request.data;
    analysis::UserRocReading reading = read_data(*request.data, data_stream);
    s.raw_data = engine::share(std::move(reading.data));
    if (!reading.message.empty()) {
      analysis::add_non_critical(s, reading.message);
      out.data_failed = true;
    }
  }
  if (s.ifault == 2 || out.data_failed) return out;

  engine::RunInputs in = analysis::run_inputs(s);
  in.max_lattice_helpers = max_lattice_helpers;
  try {
    out.results = std::make_shared<engine::RunResults>(engine::calc_results(in, {}));
    const engine::NullDistribution dist = engine::calc_null_distribution(in.p, in.q);
    out.normal_approximation = dist.approx_case == 1;
    out.critical_auc = {dist.auccr[1], dist.auccr[2], dist.auccr[3]};
    if (request.precise_tails) add_precise_tails(out, dist);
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
