#include "batch/manifest.h"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "batch/batch_outputs.h"
#include "export/zip_archive.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

enum class Column { P, Q, N, AUC, F1, H1, title, data, out, scores };

const std::pair<const char*, Column> column_names[] = {
    {"P", Column::P},   {"Q", Column::Q},         {"N", Column::N},         {"AUC", Column::AUC}, {"F1", Column::F1},
    {"H1", Column::H1}, {"title", Column::title}, {"data", Column::data}, {"out", Column::out},
    {"scores", Column::scores}};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

std::string allowed_columns() {
  std::string out;
  for (const auto& [name, column] : column_names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

struct CsvRows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> current;

  static void field(void* s, std::size_t len, void* self) {
    auto* me = static_cast<CsvRows*>(self);
    me->current.emplace_back(s ? static_cast<const char*>(s) : "", s ? len : 0);
  }
  static void row_end(int, void* self) {
    auto* me = static_cast<CsvRows*>(self);
    me->rows.push_back(std::move(me->current));
    me->current.clear();
  }
};

struct ParserFree {
  void operator()(csv_parser* p) const {
    csv_free(p);
    delete p;
  }
};

std::vector<Column> header_columns(const std::vector<std::string>& header, const fs::path& file) {
  std::vector<Column> columns;
  std::set<Column> seen;
  for (const std::string& name : header) {
    const auto it = std::find_if(std::begin(column_names), std::end(column_names),
                                 [&](const auto& c) { return lower(c.first) == lower(name); });
    if (it == std::end(column_names))
      throw ManifestError("the manifest " + quoted(file) + " has a column \"" + name +
                          "\" that is none of " + allowed_columns());
    if (!seen.insert(it->second).second)
      throw ManifestError("the manifest " + quoted(file) + " names the column \"" + name + "\" twice");
    columns.push_back(it->second);
  }
  return columns;
}

std::optional<int> whole_resolution(const std::string& text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 1000) return std::nullopt;
  return v;
}

// Scores give the ROC points; a data file beside them, or points to write
// without them, cannot serve.
std::string scores_conflict(const ManifestRow& r) {
  if (r.analysis.scores && r.analysis.data) return "the row has both scores and a data file; give one";
  if (!r.analysis.scores && r.output.points_file) return "--write-points needs scores: the row has none";
  return {};
}

// One row's request from its cells; the error text when a cell cannot serve.
ManifestRow make_row(int row, const std::vector<Column>& columns, const std::vector<std::string>& cells,
                     const fs::path& manifest_folder, const BatchOptions& defaults) {
  ManifestRow r;
  r.row = row;
  r.analysis = defaults.analysis;
  r.output = defaults.output;
  if (cells.size() > columns.size()) {
    r.error = "the row has " + std::to_string(cells.size()) + " cells but the header names " +
              std::to_string(columns.size()) + " columns";
    return r;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& cell = cells[i];
    if (cell.empty()) continue;
    switch (columns[i]) {
      case Column::P: r.analysis.positives = cell; break;
      case Column::Q: r.analysis.negatives = cell; break;
      case Column::AUC: r.analysis.auc = cell; break;
      case Column::F1: r.analysis.f1 = cell; break;
      case Column::H1: r.analysis.h1 = cell; break;
      case Column::title: r.analysis.title = cell; break;
      case Column::N:
        if (const auto n = whole_resolution(cell)) {
          r.analysis.resolution = *n;
        } else {
          r.error = "N must be a whole number from 0 to 1000, not \"" + cell + "\"";
          return r;
        }
        break;
      case Column::data:
        if (cell == "-") {
          r.error = "data \"-\" (standard input) cannot serve a row of a manifest";
          return r;
        }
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
    }
  }
  r.error = scores_conflict(r);
  return r;
}

fs::path normal(const fs::path& p) {
  std::error_code ec;
  const fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal();
}

// A row writing into the folder or archive of an earlier row would replace
// that row's files; it fails instead.
void claim_targets(std::vector<ManifestRow>& rows) {
  std::map<fs::path, int> claimed;
  for (ManifestRow& r : rows) {
    if (!r.error.empty()) continue;
    std::vector<fs::path> targets;
    if (r.output.tables || !r.output.figure_formats.empty()) targets.push_back(normal(r.output.out_dir));
    if (r.output.zip) {
      try {
        targets.push_back(normal(exporting::zip_layout(zip_choice(*r.output.zip)).archive));
      } catch (const exporting::ZipError&) {
        // No file name: the row's own save reports it.
      }
    }
    for (const fs::path& t : targets) {
      const auto [it, fresh] = claimed.emplace(t, r.row);
      if (!fresh) {
        r.error = "the row would write to " + quoted(t) + " like row " + std::to_string(it->second) +
                  "; give each row its own out folder";
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::vector<std::string>> parse_csv(const std::string& text, const std::string& source) {
  std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
  if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    delete parser.release();
    throw ManifestError("cannot start reading the manifest \"" + source + "\"");
  }
  CsvRows rows;
  const std::size_t used = csv_parse(parser.get(), text.data(), text.size(), CsvRows::field, CsvRows::row_end, &rows);
  if (used != text.size() || csv_fini(parser.get(), CsvRows::field, CsvRows::row_end, &rows) != 0)
    throw ManifestError("the manifest \"" + source + "\" is not valid CSV (" +
                        csv_strerror(csv_error(parser.get())) + ", after " + std::to_string(rows.rows.size()) +
                        " complete rows)");
  return std::move(rows.rows);
}

std::vector<ManifestRow> read_manifest(const fs::path& file, const BatchOptions& defaults) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || fs::is_directory(file, ec))
    throw ManifestError("cannot read the manifest " + quoted(file) + ": no such file or not readable");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw ManifestError("cannot read the manifest " + quoted(file));
  auto table = parse_csv(text, file.string());
  if (table.empty() || table.front().empty()) throw ManifestError("the manifest " + quoted(file) + " has no header line");
  // A spreadsheet's byte-order mark would glue itself to the first column name.
  std::string& first = table.front().front();
  if (first.starts_with("\xEF\xBB\xBF")) first.erase(0, 3);
  const std::vector<Column> columns = header_columns(table.front(), file);
  const fs::path folder = file.parent_path();

  std::vector<ManifestRow> rows;
  rows.reserve(table.size());
  for (std::size_t i = 1; i < table.size(); ++i)
    rows.push_back(make_row(static_cast<int>(i), columns, table[i], folder, defaults));
  for (ManifestRow& r : rows) {
    if (r.error.empty() && r.output.zip) r.output.zip = r.output.out_dir / *r.output.zip;
    if (r.error.empty() && r.output.points_file) r.output.points_file = r.output.out_dir / *r.output.points_file;
  }
  claim_targets(rows);
  return rows;
}

}  // namespace tarvek::batch
