/*
 * Turns a manifest's bytes into rows ready to run. read_manifest feeds the file through CsvRows
 * into a table of cells, resolves the header to Column values once, and has make_row lay each
 * non-empty cell over a copy of the command line's request. A fault of the whole file is thrown as
 * ManifestError; a fault of one row stays in that row's error. Paths inside a row's out folder are
 * joined after its cells are read, and targets are claimed last, over the finished paths.
 */
#include "batch/manifest.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <set>

#include "batch/csv_rows.h"
#include "batch/interrupt.h"
#include "batch/interruptible_input.h"
#include "batch/target_claims.h"
#include "batch/whole_number.h"
#include "text/ascii_lower.h"
#include "text/quoted.h"
#include "text/utf8.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

enum class Column { P, Q, N, AUC, F1, H1, title, data, out, scores, score };

// The order here is the order in which allowed_columns lists the names in the error text.
const std::pair<const char*, Column> column_names[] = {
    {"P", Column::P},   {"Q", Column::Q},         {"N", Column::N},         {"AUC", Column::AUC}, {"F1", Column::F1},
    {"H1", Column::H1}, {"title", Column::title}, {"data", Column::data}, {"out", Column::out},
    {"scores", Column::scores}, {"score", Column::score}};

std::string allowed_columns() {
  std::string out;
  for (const auto& [name, column] : column_names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

// The result runs parallel to the header: columns[i] says what cell i of every later row means.
std::vector<Column> header_columns(const std::vector<std::string>& header, const fs::path& file) {
  std::vector<Column> columns;
  std::set<Column> seen;
  for (const std::string& name : header) {
    // Case is ignored, so "auc" and "AUC" are the same column, and a header with both is refused
    // as a repeat below.
    const auto it = std::find_if(std::begin(column_names), std::end(column_names),
                                 [&](const auto& c) { return text::ascii_lower(c.first) == text::ascii_lower(name); });
    if (it == std::end(column_names))
      throw ManifestError("the manifest " + text::quoted(file) + " has a column \"" + name +
                          "\" that is none of " + allowed_columns());
    if (!seen.insert(it->second).second)
      throw ManifestError("the manifest " + text::quoted(file) + " names the column \"" + name + "\" twice");
    columns.push_back(it->second);
  }
  return columns;
}

// Scores give the ROC points; a data file beside them, or points to write
// without them, cannot serve.
std::string scores_conflict(const ManifestRow& r) {
  // Judged on the merged request, so a scores cell also conflicts with a data file that came from
  // the command line.
  if (r.analysis.scores && r.analysis.data) return "the row has both scores and a data file; give one";
  if (!r.analysis.scores && r.output.points_file) return "--write-points needs scores: the row has none";
  return {};
}

// A score cell: one column's name or several separated by "|" or ",", each
// trimmed of spaces; the error text when the list cannot serve.
std::string read_score_names(const std::string& cell, AnalysisRequest& a) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The <= lets a trailing separator count: for "a|" the second pass starts at 2, the size, finds
  // an empty name and reports it. Without a separator left, end is the size and start moves past
  // it, which ends the loop.
  while (start <= cell.size()) {
    const std::size_t end = std::min(cell.find_first_of("|,", start), cell.size());
    std::string name = cell.substr(start, end - start);
    // For a name of spaces only, both searches return npos: the first erase empties the string and
    // the second, with npos + 1 wrapping to 0, has nothing to remove.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) return "score " + text::quoted(cell) + " has an empty name";
    for (const std::string& earlier : names)
      if (text::ascii_lower(earlier) == text::ascii_lower(name)) return "score names " + text::quoted(name) + " twice";
    names.push_back(std::move(name));
    start = end + 1;
  }
  if (names.size() > max_compared_scores)
    return "score names " + std::to_string(names.size()) + " scores; at most " + std::to_string(max_compared_scores) +
           " are compared at once";
  // names has at least one entry, since the loop runs even for an empty cell and returns on an
  // empty name.
  a.scores_options.score_column = names.front();
  // Replaces the command line's further scores, so a cell with one name compares nothing even when
  // --score named several.
  a.more_score_columns.assign(names.begin() + 1, names.end());
  return {};
}

// One row's request from its cells; the error text when a cell cannot serve.
ManifestRow make_row(int row, const std::vector<Column>& columns, const std::vector<std::string>& cells,
                     const fs::path& manifest_folder, const BatchOptions& defaults) {
  ManifestRow r;
  r.row = row;
  r.analysis = defaults.analysis;
  r.output = defaults.output;
  // Only a surplus of cells is a fault; a shorter row leaves its missing columns at the command
  // line's values.
  if (cells.size() > columns.size()) {
    r.error = "the row has " + std::to_string(cells.size()) + " cells but the header names " +
              std::to_string(columns.size()) + " columns";
    return r;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& cell = cells[i];
    // A cell can therefore replace a command line value but not blank it.
    if (cell.empty()) continue;
    switch (columns[i]) {
      case Column::P: r.analysis.positives = cell; break;
      case Column::Q: r.analysis.negatives = cell; break;
      case Column::AUC: r.analysis.auc = cell; break;
      case Column::F1: r.analysis.f1 = cell; break;
      case Column::H1: r.analysis.h1 = cell; break;
      case Column::title:
        if (!text::valid_utf8(cell)) {
          r.error = title_not_utf8;
          return r;
        }
        r.analysis.title = cell;
        break;
      case Column::N:
        // The test asks whether a number was read, not whether it is nonzero, so N = 0 is
        // accepted.
        if (const auto n = read_whole_number(cell, 0, 1000)) {
          r.analysis.resolution = *n;
        } else {
          r.error = "N " + whole_number_problem(cell, 0, 1000);
          return r;
        }
        break;
      case Column::data:
        if (cell == "-") {
          r.error = "data \"-\" (standard input) cannot serve a row of a manifest";
          return r;
        }
        // The / operator of paths keeps an absolute cell as it is and puts the manifest's folder
        // before a relative one.
        r.analysis.data = (manifest_folder / cell).string();
        break;
      case Column::out: r.output.out_dir = defaults.output.out_dir / cell; break;
      case Column::scores:
        if (cell == "-") {
          r.error = "scores \"-\" (standard input) cannot serve a row of a manifest";
          return r;
        }
        r.analysis.scores = (manifest_folder / cell).string();
        break;
      case Column::score:
        r.error = read_score_names(cell, r.analysis);
        if (!r.error.empty()) return r;
        break;
    }
  }
  // Waits until all cells are read, because the columns may stand in any order.
  r.error = scores_conflict(r);
  return r;
}

}  // namespace

std::vector<std::vector<std::string>> parse_csv(const std::string& text, const std::string& source) {
  try {
    CsvRows rows("the manifest \"" + source + "\"");
    rows.feed(text);
    return rows.finish();
  } catch (const CsvError& e) {
    throw ManifestError(e.what());
  }
}

std::vector<ManifestRow> read_manifest(const fs::path& file, const BatchOptions& defaults) {
  InterruptibleFile in(file);
  std::error_code ec;
  // A directory may open without an error and fail only when read, so it is asked for separately;
  // ec keeps that question from throwing.
  if (!in || fs::is_directory(file, ec))
    throw ManifestError("cannot read the manifest " + text::quoted(file) + ": no such file or not readable");
  std::vector<std::vector<std::string>> table;
  try {
    // In pieces: a line beyond the limit stops the reading before the rest is read.
    CsvRows rows("the manifest " + text::quoted(file));
    std::vector<char> chunk(std::size_t{1} << 16);
    // The last read usually comes up short and sets the stream's fail state, which ends the loop;
    // gcount still gives the bytes to feed from it.
    while (in) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      rows.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
    }
    // A signal cut the manifest short: what was read is not the manifest.
    stop_if_interrupted();
    if (in.bad()) throw ManifestError("cannot read the manifest " + text::quoted(file));
    table = rows.finish();
  } catch (const CsvError& e) {
    throw ManifestError(e.what());
  }
  if (table.empty() || table.front().empty()) throw ManifestError("the manifest " + text::quoted(file) + " has no header line");
  // A spreadsheet's byte-order mark would glue itself to the first column name.
  std::string& first = table.front().front();
  if (first.starts_with("\xEF\xBB\xBF")) first.erase(0, 3);
  const std::vector<Column> columns = header_columns(table.front(), file);
  const fs::path folder = file.parent_path();

  std::vector<ManifestRow> rows;
  rows.reserve(table.size());
  // Starts past the header, so the table index is also the row number: 1 for the first data row.
  for (std::size_t i = 1; i < table.size(); ++i)
    rows.push_back(make_row(static_cast<int>(i), columns, table[i], folder, defaults));
  for (ManifestRow& r : rows) {
    // Done here because the out cell may come after others: with --out res, an out cell "a" and
    // the archive name r.zip, the path becomes res/a/r.zip.
    if (r.error.empty() && r.output.zip) r.output.zip = r.output.out_dir / *r.output.zip;
    if (r.error.empty() && r.output.points_file) r.output.points_file = r.output.out_dir / *r.output.points_file;
  }
  // Needs the final paths of all rows, so it must follow the loop above.
  claim_row_targets(rows, file);
  return rows;
}

}  // namespace tarvek::batch
