/*
 * Turns the outcome of one analysis and its write report into a flat, ordered list of named
 * fields, and prints that list as a JSON object or a CSV row. The fields are appended through a
 * small helper, which also leaves a note for a number that is not finite. The JSON carries each
 * field's name with it. The CSV header comes from fixed name tables instead, so the order of the
 * appending calls has to match those tables.
 */
#include "batch/summary.h"

#include <cmath>
#include <optional>
#include <iterator>

#include "batch/comparison_text.h"
#include "batch/json_text.h"
#include "batch/spreadsheet_text.h"
#include "engine/number_text.h"

namespace tarvek::batch {

namespace {

// The Results panel's rounding on Linux and Windows.
constexpr int result_decimals = 16;

// summary_csv_row prints cells by position and never compares names. A name added or moved here
// needs the same change in add_inputs, add_results, make_summary or add_scored_cases, or the cells
// slide under the wrong headings.
const char* const field_names[] = {
    "P",           "Q",           "N",          "AUC",         "F1",
    "H1",          "title",       "data",       "view",        "regime",
    "critical_auc_10", "critical_auc_5", "critical_auc_1", "p_value_auc", "ellipse_k",
    "ellipse_auc", "ellipse_p_value", "data_auc", "data_p_value", "fault_level",
    "scores",      "cases",       "ties",       "tied_groups", "precise_tails",
    "null_distribution"};

// With --precise-tails only, after the others: the tails' base-10 logarithms.
const char* const tail_log_names[] = {"p_value_auc_log10", "ellipse_p_value_log10", "data_p_value_log10"};

// Appends to a Summary it does not own, which must outlive it. Each call pushes exactly one field,
// even for an absent value; that keeps the columns aligned.
class FieldList {
 public:
  explicit FieldList(Summary& s) : s_(s) {}

  void whole(const char* name, std::optional<std::int64_t> v) {
    s_.fields.push_back({name, v ? std::to_string(*v) : std::string(), false});
  }
  void text(const char* name, const std::optional<std::string>& v) {
    // An empty but present text stays the JSON string "", while an absent one becomes null, since
    // is_string follows has_value and not the text.
    s_.fields.push_back({name, v.value_or(""), v.has_value()});
  }
  void boolean(const char* name, std::optional<bool> v) {
    s_.fields.push_back({name, v ? (*v ? "true" : "false") : "", false});
  }
  // An input as the panel prints it (shortest text); a result rounded first.
  void number(const char* name, std::optional<double> v, bool is_result) {
    // JSON has no infinity or NaN, so such a value leaves a note, such as "AUC is infinite", and
    // its field is null.
    if (v && !std::isfinite(*v)) {
      s_.notes.push_back(std::string(name) + " is " + (std::isnan(*v) ? "not a number" : "infinite"));
      v.reset();
    }
    s_.fields.push_back(
        {name, v ? (is_result ? result_text(*v) : engine::shortest_text(*v)) : std::string(), false});
  }

 private:
  Summary& s_;
};

std::string json_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
  return out + "]";
}

void add_inputs(FieldList& f, const AnalysisOutcome& o) {
  const analysis::AnalysisState& s = o.state;
  // A press with a critical fault accepts nothing: its inputs are null.
  const bool accepted = s.ifault < 2;
  auto pick = [&](const auto& v) { return accepted ? v : std::nullopt; };
  f.whole("P", pick(s.p));
  f.whole("Q", pick(s.q));
  f.whole("N", accepted && s.N ? std::optional<std::int64_t>(*s.N) : std::nullopt);
  f.number("AUC", pick(s.uauc), false);
  f.number("F1", pick(s.f1), false);
  f.number("H1", pick(s.h1), false);
  f.text("title", pick(s.ROCti));
  // Data and view come from the request, not the state, so they remain even when the inputs were
  // not accepted.
  f.text("data", o.request.data);
  f.text("view", o.request.view);
}

void add_results(FieldList& f, const AnalysisOutcome& o) {
  const engine::RunResults* r = o.results.get();
  // The argument of opt is evaluated before r is tested. Calls that read through r therefore guard
  // it themselves with a 0, which opt then discards.
  auto opt = [&](double v) { return r ? std::optional<double>(v) : std::nullopt; };
  f.text("regime", r ? std::optional<std::string>(o.normal_approximation ? "normal" : "exact") : std::nullopt);
  f.number("critical_auc_10", opt(o.critical_auc[0]), true);
  f.number("critical_auc_5", opt(o.critical_auc[1]), true);
  f.number("critical_auc_1", opt(o.critical_auc[2]), true);
  // Precise tails are printed whole: rounding to 16 decimals would undo them.
  const AnalysisOutcome::PreciseTails* t = o.precise ? &*o.precise : nullptr;
  // A tail of 1e-20 would print as 0 after rounding. The last argument turns rounding off exactly
  // when t is set.
  f.number("p_value_auc", t ? opt(t->auc) : opt(r ? r->valys : 0), t == nullptr);
  // Results must hold at least one value in column k, as front() on an empty column is undefined.
  f.number("ellipse_k", r ? std::optional<double>(r->out_k_F1H1.doubles("k").front()) : std::nullopt, true);
  f.number("ellipse_auc", opt(r ? r->mauc : 0), true);
  f.number("ellipse_p_value", t ? opt(t->ellipse) : opt(r ? r->mvals : 0), t == nullptr);
  f.number("data_auc", r ? r->area : std::nullopt, true);
  f.number("data_p_value", t ? t->data : r ? r->PVAUC_file : std::nullopt, t == nullptr);
}

void add_scored_cases(FieldList& f, const AnalysisOutcome& o) {
  const std::optional<ScoredCasesInfo>& c = o.scored;
  f.text("scores", o.request.scores);
  f.whole("cases", c ? std::optional<std::int64_t>(static_cast<std::int64_t>(c->cases)) : std::nullopt);
  // Without scored cases this is null rather than false, which keeps "no ties" apart from "not
  // known".
  f.boolean("ties", c ? std::optional<bool>(c->tied_groups > 0) : std::nullopt);
  f.whole("tied_groups", c ? std::optional<std::int64_t>(static_cast<std::int64_t>(c->tied_groups)) : std::nullopt);
  f.boolean("precise_tails", o.request.precise_tails);
  f.text("null_distribution", o.computed() ? std::optional<std::string>(o.null_distribution) : std::nullopt);
}

// A tail's logarithm; null where the tail is 0 or not a number (the tail's
// own field says which).
void add_tail_logarithms(FieldList& f, const AnalysisOutcome& o) {
  const AnalysisOutcome::PreciseTails* t = o.precise ? &*o.precise : nullptr;
  // Dropping a value that is not finite before it reaches number() leaves the field null without a
  // second note.
  auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; };
  f.number(tail_log_names[0], t ? finite(t->auc_log10) : std::nullopt, false);
  f.number(tail_log_names[1], t ? finite(t->ellipse_log10) : std::nullopt, false);
  f.number(tail_log_names[2], t ? finite(t->data_log10) : std::nullopt, false);
}

// A warning of the program's own (ties, a tail below the smallest double)
// is as much a warning as the window's.
std::string status_word(int exit_status, int fault_level, bool own_warnings) {
  // A nonzero exit status comes first: a run that computed well but failed to write a file is an
  // "error", whatever its warnings.
  if (exit_status != 0) return "error";
  return fault_level == 1 || own_warnings ? "warning" : "ok";
}

}  // namespace

int analysis_status(const AnalysisOutcome& o, const WriteReport& report) {
  // Tested before the write report's ok(), so status 2 outranks 1 when both apply.
  if (!o.computed() || report.refused) return exit_input_failed;
  return report.ok() ? exit_ok : exit_write_failed;
}

// For example, 0.30000000000000004 becomes 0.3.
std::string result_text(double value) {
  return engine::shortest_text(engine::round_decimals(value, result_decimals));
}

// Leaves row and manifest_rows at 0. A caller whose CSV row is to be merged has to set both, since
// merged_summary refuses a row numbered below 1 or beyond the count.
Summary make_summary(const AnalysisOutcome& o, const WriteReport& report) {
  Summary s;
  s.exit_status = analysis_status(o, report);
  s.status = status_word(s.exit_status, o.state.ifault, !o.warnings.empty());
  FieldList f(s);
  add_inputs(f, o);
  add_results(f, o);
  f.whole("fault_level", o.state.ifault);
  add_scored_cases(f, o);
  // Has to come after all other fields, where summary_csv_header puts these columns, and the
  // header must be made with the same precise_tails.
  if (o.request.precise_tails) add_tail_logarithms(f, o);
  s.critical_messages = o.state.input_error_message.critical;
  s.non_critical_messages = o.state.input_error_message.non_critical;
  s.errors = report.errors;
  if (!o.engine_error.empty()) s.errors.insert(s.errors.begin(), o.engine_error);
  s.files = report.files;
  // Appended rather than assigned, because the FieldList has already put its notes on non-finite
  // values there.
  s.notes.insert(s.notes.end(), o.warnings.begin(), o.warnings.end());
  if (o.comparison) {
    s.json_members = comparison_json(*o.comparison);
    s.comparison_cells = comparison_columns(*o.comparison);
  }
  return s;
}

Summary row_error_summary(int row, const std::string& message, bool precise_tails) {
  Summary s;
  s.row = row;
  s.exit_status = exit_input_failed;
  s.status = "error";
  // Empty text with is_string false prints as null in JSON and as an empty cell in CSV, so the row
  // keeps its full width.
  for (const char* name : field_names) s.fields.push_back({name, "", false});
  if (precise_tails)
    for (const char* name : tail_log_names) s.fields.push_back({name, "", false});
  s.errors.push_back(message);
  return s;
}

std::string summary_json(const Summary& s, const std::string& indent) {
  const std::string in = indent + "  ";
  std::string out = "{\n";
  if (s.row > 0) out += in + "\"row\": " + std::to_string(s.row) + ",\n";
  out += in + "\"status\": " + json_string(s.status) + ",\n";
  out += in + "\"exit_status\": " + std::to_string(s.exit_status) + ",\n";
  for (const SummaryField& f : s.fields) {
    // Stays null for the empty text of an absent value, and for unquoted text that is neither a
    // number nor true or false.
    std::string value = "null";
    if (f.is_string)
      value = json_string(f.text);
    else if (is_json_number(f.text) || f.text == "true" || f.text == "false")
      value = f.text;
    out += in + json_string(f.name) + ": " + value + ",\n";
  }
  for (const auto& [name, value] : s.json_members) {
    std::string indented;
    // The member's value brings its own line breaks, and each gets this object's indent after it.
    // A JSON string cannot hold a raw line break, so only the layout changes.
    for (char c : value) indented += c == '\n' ? "\n" + in : std::string(1, c);
    out += in + json_string(name) + ": " + indented + ",\n";
  }
  out += in + "\"critical_messages\": " + json_array(s.critical_messages) + ",\n";
  out += in + "\"non_critical_messages\": " + json_array(s.non_critical_messages) + ",\n";
  out += in + "\"errors\": " + json_array(s.errors) + ",\n";
  out += in + "\"files\": " + json_array(s.files) + ",\n";
  // The last member, hence no comma after it; since it is always written, the members above can
  // end in one unconditionally.
  out += in + "\"notes\": " + json_array(s.notes) + "\n";
  return out + indent + "}";
}

// A quote inside is doubled: a,"b" becomes "a,""b""". The quotes of a cell thus come in pairs,
// which records() in the merge relies on to find row ends.
std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string summary_csv_header(bool precise_tails) {
  std::string out = "row,status,exit_status";
  for (const char* name : field_names) out += std::string(",") + name;
  if (precise_tails)
    for (const char* name : tail_log_names) out += std::string(",") + name;
  for (const char* name : comparison_column_names) out += std::string(",") + name;
  // The count must stay the last column, since the merge reads it from behind a row's last comma.
  return out + ",messages,manifest_rows\n";
}

std::string summary_csv_row(const Summary& s) {
  std::string out = std::to_string(s.row) + "," + s.status + "," + std::to_string(s.exit_status);
  // Only strings get the apostrophe; a number such as -0.5 also begins with a minus sign and must
  // stay a number. It is added before quoting, so it ends up inside the quotes.
  for (const SummaryField& f : s.fields) out += "," + csv_cell(f.is_string ? spreadsheet_text(f.text) : f.text);
  // Runs over the column names, not the cells, so an analysis without a comparison still fills
  // these columns with empty cells.
  for (std::size_t i = 0; i < std::size(comparison_column_names); ++i) {
    const std::string cell = i < s.comparison_cells.size() ? s.comparison_cells[i] : std::string();
    // The lists begin with a score's name, which may look like a formula.
    const bool is_list = i == 1 || i == 2;
    out += "," + csv_cell(is_list ? spreadsheet_text(cell) : cell);
  }
  std::string messages;
  for (const auto* list : {&s.critical_messages, &s.non_critical_messages, &s.errors, &s.notes})
    for (const std::string& m : *list) messages += (messages.empty() ? "" : " | ") + m;
  return out + "," + csv_cell(spreadsheet_text(messages)) + "," + std::to_string(s.manifest_rows) + "\n";
}

}  // namespace tarvek::batch
