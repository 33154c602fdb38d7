/*
 * Computes the comparison of ROC curves for one or two groups of scores. For each group,
 * compare_curves builds one DeLong covariance from all its columns and derives from it the
 * intervals, the pairwise tests and, from three columns up, the joint test; the unpaired test then
 * needs the covariances of both groups. A column index must mean the same score in columns_of,
 * compared_score_names and the covariance.
 */
#include "batch/curve_comparison.h"

#include <cmath>
#include <limits>

#include "engine/delong.h"
#include "engine/null_distribution.h"
#include "engine/number_text.h"
#include "engine/precise_tail.h"
#include "text/quoted.h"

namespace tarvek::batch {

namespace {

// The no-skill p-value of a curve as today's analysis gives it, with its
// logarithm; in the normal regime a value below the doubles keeps its
// logarithm from the tail ½·erfc(z/√2).
engine::Tail no_skill_p_value(const AnalysisRequest& request, std::size_t m, std::size_t n, double auc) {
  const engine::NullDistribution dist =
      engine::calc_null_distribution(static_cast<std::int64_t>(m), static_cast<std::int64_t>(n));
  engine::Tail t;
  t.value = request.precise_tails ? engine::precise_p_value(dist, auc) : engine::calc_p_value(dist, auc);
  // A value of 0 gives minus infinity here, which the branch below replaces in the normal regime
  // when the AUC is above 0.5.
  t.log10 = std::log10(t.value);
  if (dist.approx_case == 1 && t.below_doubles() && auc > 0.5) {
    const long double pq = static_cast<long double>(m) * n;
    const long double s = std::sqrt((static_cast<long double>(m) + n + 1) / (12 * pq));
    // z is the distance from 0.5 in standard deviations of the no-skill AUC: m = n = 2000 gives s
    // of about 0.00913, so an AUC of 0.9 has a z of about 43.8.
    const double z = static_cast<double>((auc - 0.5L) / s);
    // Halving the two-sided tail is a subtraction of log10(2), done on the logarithm because the
    // tail itself is too small for a double.
    t.log10 = engine::normal_two_sided_tail(z).log10 - std::log10(2.0);
  }
  return t;
}

std::vector<engine::ScoreColumns> columns_of(const Scores& s) {
  // The main column goes first and the others follow in order, events and non-events matched by
  // index; names[r] in compare_curves relies on this.
  std::vector<engine::ScoreColumns> out = {{s.events, s.non_events}};
  for (std::size_t c = 0; c < s.more_events.size(); ++c) out.push_back({s.more_events[c], s.more_non_events[c]});
  return out;
}

std::string text_of(double v) { return engine::shortest_text(v); }

void note_curve(CurveComparison& out, const ComparedCurve& c) {
  const std::string name = text::quoted(c.score) + " of " + text::quoted(c.group);
  if (std::isnan(c.estimate.se))
    out.notes.push_back("the AUC of " + name +
                        " has no standard error: DeLong's variance needs two events and two non-events at least");
  else if (c.estimate.se == 0)
    out.notes.push_back("the AUC of " + name + " has no variance (standard error 0): its interval is the point " +
                        text_of(c.estimate.auc));
}

void note_pair(CurveComparison& out, const ComparedPair& p) {
  if (p.test.defined()) return;
  out.notes.push_back("the difference of " + text::quoted(p.a) + " and " + text::quoted(p.b) + " has " +
                      (std::isnan(p.test.se) ? std::string("no standard error") : std::string("standard error 0")) +
                      ": its test is undefined");
}

}  // namespace

bool compares_curves(const AnalysisRequest& r) {
  // An explicit confidence level is enough by itself: a single score then gets its interval, with
  // no pair to test.
  return r.scores && (!r.more_score_columns.empty() || r.second_scores || r.conf_level_given);
}

std::vector<std::string> compared_score_names(const AnalysisRequest& r) {
  std::vector<std::string> names = {r.scores_options.score_column.empty() ? "column 2" : r.scores_options.score_column};
  names.insert(names.end(), r.more_score_columns.begin(), r.more_score_columns.end());
  return names;
}

CurveComparison compare_curves(const AnalysisRequest& request, const std::vector<Scores>& groups) {
  CurveComparison out;
  out.conf_level = request.conf_level;
  const std::vector<std::string> names = compared_score_names(request);
  // Indexed by g, so groups may hold two entries at most.
  const std::string group_names[] = {request.scores.value_or(""), request.second_scores.value_or("")};
  std::vector<engine::DelongCovariance> covariances;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::vector<engine::ScoreColumns> columns = columns_of(groups[g]);
    covariances.push_back(engine::delong_covariance(columns));
    // This reference lasts only until covariances grows again, which happens in the next turn of
    // the loop.
    const engine::DelongCovariance& d = covariances.back();
    for (std::size_t r = 0; r < columns.size(); ++r) {
      ComparedCurve c{names[r], group_names[g], engine::auc_estimate(d, r, request.conf_level), {}};
      c.p_value = no_skill_p_value(request, columns[r].events.size(), columns[r].non_events.size(), c.estimate.auc);
      note_curve(out, c);
      out.curves.push_back(std::move(c));
    }
    // Each pair is tested once, the earlier column first: three columns give 0-1, 0-2 and 1-2.
    for (std::size_t a = 0; a < columns.size(); ++a)
      for (std::size_t b = a + 1; b < columns.size(); ++b) {
        out.paired.push_back({names[a], names[b], engine::paired_difference(d, a, b, request.conf_level)});
        note_pair(out, out.paired.back());
      }
    if (columns.size() >= 3) {
      out.equal_auc = engine::equal_auc_test(d);
      if (!out.equal_auc->defined)
        out.notes.push_back("the covariance of the AUCs' differences is singular (a score has no variance, or "
                            "repeats others): the test that all " +
                            std::to_string(columns.size()) + " AUCs are equal is undefined");
    }
  }
  if (covariances.size() == 2) {
    // Only the first column of each group enters this test, and the pair is named by the files
    // because both groups share the score's name.
    out.unpaired = ComparedPair{group_names[0], group_names[1],
                                engine::unpaired_difference(covariances[0], 0, covariances[1], 0, request.conf_level)};
    note_pair(out, *out.unpaired);
  }
  return out;
}

}  // namespace tarvek::batch
