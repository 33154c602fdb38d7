#include "batch/batch_analysis.h"

#include "engine/engine_error.h"
#include "engine/null_distribution.h"
#include "inputs/user_roc_file.h"
#include "inputs/validation.h"

namespace tarvek::batch {

namespace {

// The window's colours do not matter here: only the accepted values and the
// messages of the press are used.
const inputs::EntryLook no_look{"black", "white"};

inputs::UserRocReading read_data(const std::string& path, std::istream* data_stream) {
  if (path == "-") {
    if (data_stream == nullptr)
      return {engine::UserRocData::failed(), inputs::roc_path_message};
    return inputs::read_user_roc_data(*data_stream);
  }
  return inputs::read_user_roc_data(path);
}

}  // namespace

AnalysisOutcome run_analysis(const AnalysisRequest& request, std::istream* data_stream, int max_lattice_helpers) {
  AnalysisOutcome out;
  out.request = request;
  app::AnalysisState& s = out.state;
  s.act_view_style = request.view;

  const inputs::EntryTexts texts{request.positives, request.negatives, request.resolution,
                                 request.auc,       request.f1,        request.h1,
                                 request.title};
  std::vector<inputs::WidgetEffect> effects;  // the window's colours; nothing to show here
  inputs::validate_inputs(texts, no_look, s, effects);

  // The data-file step of a press: a file that cannot be read adds the
  // reader's message to the non-critical list, as in the window.
  if (request.data) {
    s.inFile = *request.data;
    inputs::UserRocReading reading = read_data(*request.data, data_stream);
    s.raw_data = engine::share(std::move(reading.data));
    if (!reading.message.empty()) {
      inputs::add_non_critical(s, reading.message);
      out.data_failed = true;
    }
  }
  if (s.ifault == 2 || out.data_failed) return out;

  engine::RunInputs in = app::run_inputs(s);
  in.max_lattice_helpers = max_lattice_helpers;
  try {
    out.results = std::make_shared<engine::RunResults>(engine::calc_results(in, {}));
    const engine::NullDistribution dist = engine::calc_null_distribution(in.p, in.q);
    out.normal_approximation = dist.approx_case == 1;
    out.critical_auc = {dist.auccr[1], dist.auccr[2], dist.auccr[3]};
  } catch (const engine::EngineError& e) {
    out.results.reset();
    out.engine_error = e.what();
  }
  return out;
}

}  // namespace tarvek::batch
