/*
 * Joins the summary CSVs of a manifest's shards into one text and writes it to a file. Each text
 * is cut into records, its rows are keyed by the number in their first cell and checked against
 * the count in their last, and only a gapless set is put together behind the shared header. Rows
 * are held as views into the texts read, which must stay in place until the result is built. The
 * checks come before the output is touched, so summaries that do not fit together leave an
 * existing file as it was.
 */
#include "batch/summary_merge.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <system_error>

#include "batch/batch_options.h"
#include "batch/target_claims.h"
#include "files/atomic_file.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The records of a CSV text, each with its line end: a line break inside
// quotes belongs to its cell.
std::vector<std::string_view> records(std::string_view text, const std::string& source) {
  std::vector<std::string_view> out;
  bool in_quotes = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A doubled quote flips the flag twice, so an escaped quote leaves the state unchanged.
    if (text[i] == '"') in_quotes = !in_quotes;
    if (text[i] == '\n' && !in_quotes) {
      out.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  // Reached by a last line without its line end and by a quote that was never closed. An empty
  // text passes and gives no records.
  if (start != text.size()) throw MergeError("the summary " + quoted(source) + " is cut off in its last row");
  return out;
}

// Both members refer to a SummaryText that must outlive the Row; the source names the first holder
// when a number turns up twice.
struct Row {
  std::string_view text;
  const std::string* source;
};

long row_number(std::string_view record, const std::string& source) {
  long n = 0;
  const auto comma = record.find(',');
  const std::string_view cell = record.substr(0, comma);
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
  // The number must fill the whole cell, so "12x" fails, as do an empty cell and a number too
  // large for long. The message quotes at most 40 bytes of the record.
  if (comma == std::string_view::npos || ec != std::errc() || end != cell.data() + cell.size() || n < 1)
    throw MergeError("the summary " + quoted(source) + " has a row that does not begin with its number: " +
                     quoted(std::string(record.substr(0, std::min<std::size_t>(record.size(), 40)))));
  return n;
}

// The row's last cell: the manifest's count of rows, written by every run
// of one manifest alike.
long manifest_rows(std::string_view record, long row, const std::string& source) {
  // Needs a record from records(), which holds at least its line end; on an empty one the size
  // would wrap around.
  std::string_view line = record.substr(0, record.size() - 1);  // without its line end
  // Earlier cells may hold commas, but the count is a plain number, so the last comma is always
  // its own. Without a comma npos + 1 wraps to 0 and the cell is the whole line, which the test
  // below refuses.
  const std::string_view cell = line.substr(line.rfind(',') + 1);
  long n = -1;
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
  if (ec != std::errc() || end != cell.data() + cell.size() || n < 0 || line.rfind(',') == std::string_view::npos)
    throw MergeError("row " + std::to_string(row) + " of the summary " + quoted(source) +
                     " does not end with the manifest's count of rows; merge only summaries of one manifest and program");
  return n;
}

}  // namespace

std::string merged_summary(const std::vector<SummaryText>& summaries) {
  std::string_view header;
  std::map<long, Row> rows;
  // Negative until the first row is seen; that row's count then binds all others.
  long total = -1;
  const std::string* total_source = nullptr;
  for (const SummaryText& s : summaries) {
    const std::vector<std::string_view> recs = records(s.text, s.source);
    if (recs.empty()) throw MergeError("the summary " + quoted(s.source) + " is empty");
    // A record is never empty, so an empty header means that this is the first summary.
    if (header.empty()) {
      header = recs.front();
    } else if (recs.front() != header) {
      throw MergeError("the summary " + quoted(s.source) + " has another header than " +
                       quoted(summaries.front().source) + "; merge only summaries of one manifest and program");
    }
    for (std::size_t i = 1; i < recs.size(); ++i) {
      const long n = row_number(recs[i], s.source);
      const long count = manifest_rows(recs[i], n, s.source);
      if (total < 0) {
        total = count;
        total_source = &s.source;
      } else if (count != total) {
        throw MergeError("the summary " + quoted(s.source) + " comes from a manifest of " + std::to_string(count) +
                         " rows, " + quoted(*total_source) + " from one of " + std::to_string(total) +
                         "; merge only summaries of one manifest");
      }
      if (n > count)
        throw MergeError("row " + std::to_string(n) + " of the summary " + quoted(s.source) +
                         " lies beyond the manifest's " + std::to_string(count) + " rows");
      // A number already present keeps its first row, whose source the message can then name.
      const auto [it, fresh] = rows.emplace(n, Row{recs[i], &s.source});
      if (!fresh)
        throw MergeError("row " + std::to_string(n) + " is in both " + quoted(*it->second.source) + " and " +
                         quoted(s.source));
    }
  }
  // Every row from 1 to the manifest's last: a shard not given, or a summary
  // cut after a whole row, leaves a gap or a missing end.
  std::vector<long> missing;
  // With rows 2 and 5 of 6, the first loop collects 1, 3 and 4 and the second adds 6. Collecting
  // stops at six numbers: five are printed, and the sixth only shows that there are more.
  long expected = 1;
  for (const auto& [n, row] : rows) {
    for (; expected < n && missing.size() < 6; ++expected) missing.push_back(expected);
    expected = n + 1;
  }
  for (; expected <= total && missing.size() < 6; ++expected) missing.push_back(expected);
  if (!missing.empty()) {
    std::string list;
    for (std::size_t i = 0; i < missing.size() && i < 5; ++i) list += (i ? ", " : "") + std::to_string(missing[i]);
    if (missing.size() > 5) list += ", ...";
    // Row numbers are unique and lie between 1 and total, so this difference is exact even when
    // the list was cut at six.
    const std::size_t absent = static_cast<std::size_t>(total) - rows.size();
    throw MergeError((missing.size() == 1 ? "row " + list + " is" : "rows " + list + " are") + " in none of the summaries (" +
                     std::to_string(absent) + " of the manifest's " + std::to_string(total) +
                     " rows missing); is a shard missing, or a summary cut short?");
  }
  std::string out(header);
  // The map orders by number, not by text, so row 10 follows row 9.
  for (const auto& [n, row] : rows) out += row.text;
  return out;
}

int merge_summary_files(const std::vector<fs::path>& inputs, const fs::path& out, std::ostream& err) {
  // The merged summary never replaces one it merges.
  const fs::path target = resolved_file(out);
  for (const fs::path& p : inputs) {
    // Compared as resolved paths, so another spelling of an input or a link to it counts as the
    // same file.
    if (resolved_file(p) == target) {
      err << "tarvek-batch: error: the merged summary " << quoted(out.string()) << " would replace the summary "
          << quoted(p.string()) << " it merges; nothing was written\n";
      return exit_input_failed;
    }
  }
  std::vector<SummaryText> summaries;
  for (const fs::path& p : inputs) {
    std::error_code ec;
    std::ifstream in(p, std::ios::binary);
    // On some platforms a directory opens as a stream without an error, hence the separate test.
    if (!in || fs::is_directory(p, ec)) {
      err << "tarvek-batch: error: cannot read the summary " << quoted(p.string()) << "\n";
      return exit_input_failed;
    }
    summaries.push_back({p.string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  std::string merged;
  try {
    merged = merged_summary(summaries);
  } catch (const MergeError& e) {
    err << "tarvek-batch: error: " << e.what() << "; nothing was written\n";
    return exit_input_failed;
  }
  try {
    std::error_code ec;
    // An error here is not reported; write_file then has to fail for the missing folder, which
    // gives exit_write_failed.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    files::write_file(out, merged);
  } catch (const std::exception& e) {
    err << "tarvek-batch: error: " << e.what() << "\n";
    return exit_write_failed;
  }
  err << "tarvek-batch: " << inputs.size() << " summaries merged into " << quoted(out.string()) << "\n";
  return exit_ok;
}

}  // namespace tarvek::batch
