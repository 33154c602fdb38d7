// Summary: what one analysis gave, as the fields of the --json object and
// the columns of a manifest's summary CSV (one list serves both). Used by
// batch_main. Guarantees: result values are printed as the window's Results
// panel prints them; a value that is not a finite number is null (JSON) or
// an empty cell (CSV) and gets a note.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "batch/batch_analysis.h"
#include "batch/batch_outputs.h"

namespace tarvek::batch {

// The exit status one analysis earns: 0, 1 (a file not written) or 2 (a
// critical input, a data file that cannot be read, an analysis that cannot
// be computed, files refused because one would replace another or an input).
int analysis_status(const AnalysisOutcome& outcome, const WriteReport& report);

// A result value as the Results panel prints it: rounded to 16 decimals,
// then the shortest text that reads back as the same double.
std::string result_text(double value);

struct SummaryField {
  std::string name;
  std::string text;       // the value's text; empty for null
  bool is_string = false;  // a JSON string rather than a number
};

struct Summary {
  int row = 0;  // manifest row (1 for the first data row), 0 for a single run
  int manifest_rows = 0;  // the rows of the whole manifest, whichever shard ran this one
  int exit_status = 0;
  std::string status;       // "ok", "warning" or "error"
  std::vector<SummaryField> fields;
  std::vector<std::string> critical_messages, non_critical_messages, errors, files, notes;
  // Further JSON members (name, JSON value) after the fields; not in the CSV.
  std::vector<std::pair<std::string, std::string>> json_members;
  // The comparison's CSV cells after the fields (comparison_column_names);
  // empty when the analysis compared no curves. Not in the JSON, which has
  // the comparison's own members.
  std::vector<std::string> comparison_cells;
};

Summary make_summary(const AnalysisOutcome& outcome, const WriteReport& report);
// A manifest row that could not even be read as an analysis: every field
// null, status "error", exit status 2. With `precise_tails` the tails'
// logarithms are among the fields, as make_summary gives them then.
Summary row_error_summary(int row, const std::string& message, bool precise_tails = false);

// One JSON object, its members on lines of their own, indented by `indent`
// plus two spaces; no line break at the end.
std::string summary_json(const Summary& s, const std::string& indent = "");

// The CSV header and one row: row, status, exit_status, the fields (with
// `precise_tails` the tails' logarithms among them, last), the comparison's
// columns, messages (every message, error and note, joined by " | "),
// manifest_rows (so that a merge of shards' summaries can tell when rows are
// missing at the end). Cells are quoted when they hold a comma, a quote or a
// line break.
std::string summary_csv_header(bool precise_tails = false);
std::string summary_csv_row(const Summary& s);

// One CSV cell, quoted when it must be.
std::string csv_cell(const std::string& text);

}  // namespace tarvek::batch
