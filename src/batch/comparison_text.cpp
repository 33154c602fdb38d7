/*
 * Turns a finished CurveComparison into text in three ways: JSON members, lines for a person and
 * summary columns. The three public functions share no state and compute no statistics; they walk
 * the same curves, pairs and optional tests. The JSON goes through number, which writes null for a
 * missing value, while the readable texts go through short_number and short_tail, which write
 * "undefined".
 */
#include "batch/comparison_text.h"

#include <charconv>
#include <cmath>

#include "batch/json_text.h"
#include "engine/number_text.h"

namespace tarvek::batch {

namespace {

// JSON has no NaN or infinity, so either becomes null; written as they are, they would make the
// whole object unreadable to a parser.
std::string number(double v) { return std::isfinite(v) ? engine::shortest_text(v) : "null"; }

std::string pair_of(const engine::Interval& i) { return "[" + number(i.lo) + ", " + number(i.hi) + "]"; }

// "p_value": x, and "p_value_log10": y when x lies below the doubles.
std::string tail_members(const char* name, const engine::Tail& t) {
  std::string out = json_string(name) + ": " + number(t.value);
  // The logarithm is added only when the value is too small for a double and the logarithm is
  // itself finite, so readers must expect the _log10 member to be absent.
  if (t.below_doubles() && std::isfinite(t.log10))
    out += ", " + json_string(std::string(name) + "_log10") + ": " + number(t.log10);
  return out;
}

std::string difference_object(const ComparedPair& p) {
  const engine::DifferenceTest& t = p.test;
  return "{\"a\": " + json_string(p.a) + ", \"b\": " + json_string(p.b) + ", \"difference\": " + number(t.difference) +
         ", \"se\": " + number(t.se) + ", \"z\": " + number(t.z) + ", " + tail_members("p_value", t.p) +
         ", \"difference_ci\": " + pair_of(t.ci) + "}";
}

template <class T, class F>
std::string array(const std::vector<T>& items, F object) {
  if (items.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += std::string(i ? "," : "") + "\n  " + object(items[i]);
  return out + "\n]";
}

// Six significant digits for the eye; the JSON keeps them all.
std::string short_number(double v) {
  if (!std::isfinite(v)) return "undefined";
  char buf[32];
  // Six digits in general form need at most 13 characters, as in -1.23457e-308, so the 32-byte
  // buffer cannot run out.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}

std::string short_tail(const engine::Tail& t) {
  if (std::isnan(t.value)) return "undefined";
  if (t.below_doubles() && std::isfinite(t.log10)) {
    // floor, not truncation, keeps the mantissa at 1 or more for a negative logarithm: -400.3
    // splits into -401 and 0.7, and 10^0.7 gives "5.01187e-401".
    const double whole = std::floor(t.log10);
    return short_number(std::pow(10.0, t.log10 - whole)) + "e" + std::to_string(static_cast<long long>(whole));
  }
  return short_number(t.value);
}

std::string interval_words(const engine::Interval& i) {
  return "(" + short_number(i.lo) + " to " + short_number(i.hi) + ")";
}

std::string difference_line(const std::string& what, const engine::DifferenceTest& t) {
  return "  " + what + ": difference " + short_number(t.difference) + " " + interval_words(t.ci) + ", SE " +
         short_number(t.se) + ", z " + short_number(t.z) + ", p-value " + short_tail(t.p) + "\n";
}

}  // namespace

std::vector<JsonMember> comparison_json(const CurveComparison& c) {
  std::vector<JsonMember> out;
  out.emplace_back("conf_level", number(c.conf_level));
  out.emplace_back("curves", array(c.curves, [](const ComparedCurve& k) {
                     return "{\"score\": " + json_string(k.score) + ", \"group\": " + json_string(k.group) +
                            ", \"auc\": " + number(k.estimate.auc) + ", \"auc_se\": " + number(k.estimate.se) +
                            ", \"auc_ci\": " + pair_of(k.estimate.ci) + ", " + tail_members("p_value", k.p_value) +
                            "}";
                   }));
  out.emplace_back("paired_tests", array(c.paired, difference_object));
  // The two optional tests are left out altogether when they were not run, whereas curves and
  // paired_tests are present in every case, as [] when empty.
  if (c.equal_auc)
    out.emplace_back("equal_auc_test", "{\"chi2\": " + number(c.equal_auc->chi2) +
                                           ", \"df\": " + std::to_string(c.equal_auc->df) + ", " +
                                           tail_members("p_value", c.equal_auc->p) + "}");
  if (c.unpaired) out.emplace_back("unpaired_test", difference_object(*c.unpaired));
  return out;
}

std::string comparison_plain(const CurveComparison& c) {
  // Rounding to six digits also hides the noise of the product: 100 * 0.57 is 56.99999999999999 in
  // doubles and prints as 57.
  std::string out = "curves compared at the " + short_number(100 * c.conf_level) +
                    " % confidence level (DeLong's intervals and tests):\n";
  for (const ComparedCurve& k : c.curves)
    out += "  \"" + k.score + "\" of \"" + k.group + "\": AUC " + short_number(k.estimate.auc) + " " +
           interval_words(k.estimate.ci) + ", SE " + short_number(k.estimate.se) + ", p-value " +
           short_tail(k.p_value) + "\n";
  for (const ComparedPair& p : c.paired) out += difference_line("\"" + p.a + "\" - \"" + p.b + "\"", p.test);
  // The number of AUCs is taken from the degrees of freedom, one fewer: df 2 prints as "all 3
  // AUCs".
  if (c.equal_auc)
    out += "  all " + std::to_string(c.equal_auc->df + 1) + " AUCs equal: chi-square " +
           short_number(c.equal_auc->chi2) + " with " + std::to_string(c.equal_auc->df) + " df, p-value " +
           short_tail(c.equal_auc->p) + "\n";
  if (c.unpaired) out += difference_line("\"" + c.unpaired->a + "\" - \"" + c.unpaired->b + "\" (unpaired)", c.unpaired->test);
  return out;
}

std::vector<std::string> comparison_columns(const CurveComparison& c) {
  std::string curves, pairs;
  for (const ComparedCurve& k : c.curves)
    curves += (curves.empty() ? "" : "; ") + k.score + ": " + short_number(k.estimate.auc) + " " +
              interval_words(k.estimate.ci) + ", p-value " + short_tail(k.p_value);
  // Paired and unpaired differences share one column, so both are gathered here, the unpaired one
  // last. The pointers lead into c and are used only within this call.
  std::vector<const ComparedPair*> all;
  for (const ComparedPair& p : c.paired) all.push_back(&p);
  if (c.unpaired) all.push_back(&*c.unpaired);
  for (const ComparedPair* p : all)
    pairs += (pairs.empty() ? "" : "; ") + p->a + " - " + p->b + ": " + short_number(p->test.difference) + " " +
             interval_words(p->test.ci) + ", p-value " + short_tail(p->test.p);
  std::string chi2, p_value;
  // An undefined test leaves both cells empty, as does one that was not run.
  if (c.equal_auc && c.equal_auc->defined) {
    chi2 = engine::shortest_text(c.equal_auc->chi2);
    // A tail below the doubles as its digits from the logarithm: a spreadsheet reads it as text, never as 0.
    const engine::Tail& t = c.equal_auc->p;
    p_value = t.below_doubles() && std::isfinite(t.log10) ? short_tail(t) : engine::shortest_text(t.value);
  }
  // The order must match comparison_column_names, since the values carry no names of their own.
  return {engine::shortest_text(c.conf_level), curves, pairs, chi2, p_value};
}

}  // namespace tarvek::batch
