/*
 * Puts one analysis into text, line by line, from its state (the counts, the AUC, the ellipse's
 * point, the fault level) and its run results. When the analysis carries precise tails, they take
 * the place of all three ordinary p-values. Result values pass through small helpers that put
 * words in place of an absent or non-finite number, so one failed value does not cost the other
 * lines.
 */
#include "batch/plain_answer.h"

#include <cmath>
#include <optional>

#include "batch/comparison_text.h"
#include "batch/summary.h"
#include "batch/tail_text.h"
#include "engine/number_text.h"

namespace tarvek::batch {

namespace {

std::string result(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return "not a number";
  return result_text(*v);
}

// A precise tail whole, as the JSON prints it, or from its logarithm below
// the double's range.
std::string tail(std::optional<double> v, std::optional<double> log10) {
  // The logarithm is required as well: a tail too small for a double can stand as 0, which is
  // finite and passes this test, and only its logarithm still tells its size.
  if (!v || !std::isfinite(*v) || !log10) return "not a number";
  return tail_text(*v, *log10);
}

std::string fault_words(int level) {
  if (level == 0) return "0 (no fault)";
  return "1 (altered values were used; see the warnings)";
}

}  // namespace

std::string plain_answer(const AnalysisOutcome& o) {
  // Everything below rests on this check: the results and the state's optional entries are
  // dereferenced without a test of their own.
  if (!o.computed()) return {};
  const analysis::AnalysisState& s = o.state;
  const engine::RunResults& r = *o.results;
  std::string text = "P = " + std::to_string(*s.p) + ", Q = " + std::to_string(*s.q) + ", N = " +
                     std::to_string(*s.N) + " (" + (o.normal_approximation ? "normal approximation" : "exact") +
                     ")\n";
  const AnalysisOutcome::PreciseTails* t = o.precise ? &*o.precise : nullptr;
  text += "p-value of AUC " + engine::shortest_text(*s.uauc) + ": " + (t ? tail(t->auc, t->auc_log10) : result(r.valys)) + "\n";
  text += "k-ellipse through (F₁, H₁) = (" + engine::shortest_text(*s.f1) + ", " + engine::shortest_text(*s.h1) +
          "): AUC " + result(r.mauc) + ", p-value " + (t ? tail(t->ellipse, t->ellipse_log10) : result(r.mvals)) + "\n";
  // Chosen once for both branches that print an area; without an area it goes unused.
  const std::string data_p = t ? tail(t->data, t->data_log10) : result(r.PVAUC_file);
  if (r.area && o.scored)
    text += "scored cases \"" + o.request.scores.value_or("") + "\" (" + std::to_string(o.scored->cases) +
            "): AUC " + result(r.area) + ", p-value " + data_p + "\n";
  else if (r.area)
    text += "user's ROC data \"" + o.request.data.value_or("") + "\": AUC " + result(r.area) + ", p-value " + data_p +
            "\n";
  else
    text += "user's ROC data: no input file\n";
  if (o.comparison) text += comparison_plain(*o.comparison);
  return text + "fault level " + fault_words(s.ifault) + "\n";
}

}  // namespace tarvek::batch
