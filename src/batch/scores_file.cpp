#include "batch/scores_file.h"

#include <csv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include "analysis/number_reading.h"
#include "batch/csv_rows.h"
#include "batch/interrupt.h"
#include "batch/interruptible_input.h"
#include "text/ascii_lower.h"
#include "text/quoted.h"

namespace tarvek::batch {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

struct ParserFree {
  void operator()(csv_parser* p) const {
    csv_free(p);
    delete p;
  }
};

// A line this long is no case: the bound also keeps a source without line
// breaks (/dev/zero) from being read into memory whole.
const std::string too_long = "is longer than " + std::to_string(max_csv_line_bytes >> 20) + " MiB; is it a scores file?";

// Only the blank is trimmed from a cell: a tab may be the delimiter.
int is_blank(unsigned char c) { return c == ' ' ? 1 : 0; }

std::string_view trimmed_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

enum class Outcome { event, none, neither };

// The reading of one file: libcsv hands over fields and row ends; the
// header row names the columns, every later row is a case.
class Reader {
 public:
  Reader(const std::string& source, const ScoresOptions& options, const std::vector<std::string>& more_columns)
      : source_(source), options_(options), more_columns_(more_columns) {}

  Scores read(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a spreadsheet's byte-order mark
    const std::size_t first_end = text.find('\n');
    const std::string_view header_line = text.substr(0, first_end);
    std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
      delete parser.release();
      fail_file("cannot start reading it");
    }
    delimiter_ = header_line.find('\t') != std::string_view::npos ? '\t' : ',';
    csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter_));
    csv_set_space_func(parser.get(), is_blank);
    // Room for a case per four bytes ("1,0" and its line end), so that the
    // lists never move; room not used is never touched.
    scores_.events.reserve(text.size() / 4 + 1);
    scores_.non_events.reserve(text.size() / 4 + 1);
    for (std::size_t c = 0; c < more_columns_.size(); ++c) {
      scores_.more_events.emplace_back().reserve(text.size() / 4 + 1);
      scores_.more_non_events.emplace_back().reserve(text.size() / 4 + 1);
    }
    // Line by line, so that every message can name its line. A line without
    // quotes or a stray carriage return is split at its delimiters directly,
    // exactly as libcsv would split it; any other line, and every line of a
    // row that a quoted line break continues, goes through libcsv.
    bool in_csv_row = false;
    while (!text.empty()) {
      ++line_;
      const std::size_t end = text.find('\n');
      const std::string_view piece = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
      text.remove_prefix(piece.size());
      if (piece.size() > max_csv_line_bytes) fail_at(line_, too_long);
      std::string_view line = piece.substr(0, end == std::string_view::npos ? piece.size() : piece.size() - 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!in_csv_row && line.find_first_of("\"\r") == std::string_view::npos) {
        plain_line(line);
        continue;
      }
      row_ended_ = false;
      const std::size_t used = csv_parse(parser.get(), piece.data(), piece.size(), on_field, on_row, this);
      if (failure_) std::rethrow_exception(failure_);
      if (used != piece.size())
        fail_at(line_, std::string("is not valid CSV (") + csv_strerror(csv_error(parser.get())) + ")");
      in_csv_row = !row_ended_ && trimmed(piece).size() > 0;
    }
    const int finished = csv_fini(parser.get(), on_field, on_row, this);
    if (failure_) std::rethrow_exception(failure_);
    if (finished != 0)
      fail_at(line_, std::string("is not valid CSV (") + csv_strerror(csv_error(parser.get())) + ")");
    if (!header_done_) fail_file("has no header line");
    if (scores_.events.empty() || scores_.non_events.empty()) {
      const std::size_t cases = scores_.events.size() + scores_.non_events.size();
      fail_file("its " + std::to_string(cases) + " cases (lines 2 to " + std::to_string(last_case_line_) +
                ") are all " + (scores_.events.empty() ? "non-events" : "events") +
                "; a ROC curve needs both, so that P and Q are at least 1");
    }
    scores_.last_line = last_case_line_;
    return std::move(scores_);
  }

 private:
  // No exception may cross libcsv's C frames: a failure is kept, the rest of
  // the piece ignored, and the failure thrown once libcsv has returned.
  static void on_field(void* data, std::size_t size, void* self) noexcept {
    auto* r = static_cast<Reader*>(self);
    if (r->failure_) return;
    try {
      r->field({data ? static_cast<const char*>(data) : "", data ? size : 0});
    } catch (...) {
      r->failure_ = std::current_exception();
    }
  }
  static void on_row(int, void* self) noexcept {
    auto* r = static_cast<Reader*>(self);
    if (r->failure_) return;
    r->row_ended_ = true;
    try {
      r->row();
    } catch (...) {
      r->failure_ = std::current_exception();
    }
  }

  // libcsv's field lives only during the call: the cells kept are copied.
  void field(std::string_view text) {
    if (header_done_ && field_ == outcome_at_) text = outcome_copy_.assign(text);
    if (header_done_ && field_ == score_at_) text = score_copy_.assign(text);
    if (header_done_ && field_ < more_slot_.size() && more_slot_[field_] >= 0)
      text = more_copies_[static_cast<std::size_t>(more_slot_[field_])].assign(text);
    take(text);
  }

  void take(std::string_view text) {
    if (field_ == 0) row_line_ = line_;
    if (!text.empty()) row_has_text_ = true;
    if (!header_done_) {
      header_.emplace_back(text);
    } else if (field_ == outcome_at_) {
      outcome_ = text;
    } else if (field_ == score_at_) {
      score_ = text;
    } else if (field_ < more_slot_.size() && more_slot_[field_] >= 0) {
      more_cells_[static_cast<std::size_t>(more_slot_[field_])] = text;
    }
    ++field_;
  }

  void plain_line(std::string_view line) {
    for (;;) {
      const std::size_t cut = line.find(delimiter_);
      take(trimmed_blanks(line.substr(0, cut)));
      if (cut == std::string_view::npos) break;
      line.remove_prefix(cut + 1);
    }
    row();
  }

  void row() {
    const std::size_t fields = field_;
    field_ = 0;
    if (!row_has_text_) {  // a line of blanks or bare delimiters: no case
      if (!header_done_) header_.clear();
      return;
    }
    row_has_text_ = false;
    if (!header_done_) {
      outcome_at_ = column(options_.outcome_column, 0, "outcome", "--outcome");
      score_at_ = column(options_.score_column, 1, "score", "--score");
      if (outcome_at_ == score_at_)
        fail_line("column " + std::to_string(score_at_ + 1) + " (" + text::quoted(trimmed(header_[score_at_])) +
                  ") is named for both the outcome and the score; name two columns with --outcome and --score");
      check_names_columns();
      more_columns();
      header_done_ = true;
      return;
    }
    if (fields <= std::max({outcome_at_, score_at_, last_more_at_}))
      fail_line("has " + std::to_string(fields) + " cells; the " +
                (fields <= outcome_at_ ? "outcome" : "score") + " column is missing");
    const double score = read_score();
    const Outcome outcome = read_outcome();
    switch (outcome) {
      case Outcome::event: scores_.events.push_back(score); break;
      case Outcome::none: scores_.non_events.push_back(score); break;
      case Outcome::neither: break;  // read_outcome has thrown
    }
    for (std::size_t c = 0; c < more_cells_.size(); ++c) {
      const double more = read_score(more_cells_[c], more_columns_[c]);
      (outcome == Outcome::event ? scores_.more_events : scores_.more_non_events)[c].push_back(more);
    }
    last_case_line_ = row_line_;
  }

  // The index of the column named `name` (any letter case), or `fallback`.
  std::size_t column(const std::string& name, std::size_t fallback, const char* what, const char* option) {
    if (name.empty()) {
      if (fallback >= header_.size())
        fail_line("names " + std::to_string(header_.size()) + " column" + (header_.size() == 1 ? "" : "s") +
                  "; the " + what + " is taken from column " + std::to_string(fallback + 1) + " unless " +
                  option + " names it");
      return fallback;
    }
    const auto it = std::find_if(header_.begin(), header_.end(),
                                 [&](const std::string& h) { return text::ascii_lower(trimmed(h)) == text::ascii_lower(name); });
    if (it == header_.end()) fail_line("has no column " + text::quoted(name) + " (" + option + ")");
    return static_cast<std::size_t>(it - header_.begin());
  }

  // A file without a header would lose its first case to it: a first line
  // whose outcome and score both read as data names no columns. A column
  // found by its name needs no such check.
  void check_names_columns() {
    if (!options_.outcome_column.empty() || !options_.score_column.empty()) return;
    const std::string_view outcome = trimmed(header_[outcome_at_]);
    const std::string_view score = trimmed(header_[score_at_]);
    const std::string word = text::ascii_lower(outcome);
    const bool outcome_is_data = word == "1" || word == "true" || word == "yes" || word == "0" || word == "false" ||
                                 word == "no" || (options_.positive && outcome == *options_.positive);
    if (outcome_is_data && analysis::parse_decimal(score))
      fail_line("the first line must name the columns; " + text::quoted(outcome) + " and " + text::quoted(score) +
                " read as an outcome and a score (the first case?)");
  }

  // The further score columns' indices; none may be a column already used.
  void more_columns() {
    const std::size_t count = more_columns_.size();
    more_cells_.assign(count, {});
    more_copies_.assign(count, {});
    std::vector<std::size_t> used = {outcome_at_, score_at_};
    for (std::size_t c = 0; c < count; ++c) {
      const std::string& name = more_columns_[c];
      const std::size_t at = column(name, 0, "score", "--score");
      if (std::find(used.begin(), used.end(), at) != used.end())
        fail_line("column " + text::quoted(name) + " is named twice (--score, --outcome)");
      used.push_back(at);
      if (more_slot_.size() <= at) more_slot_.resize(at + 1, -1);
      more_slot_[at] = static_cast<int>(c);
      last_more_at_ = std::max(last_more_at_, at);
    }
  }

  // `column`: the header name of a further score column, named in messages.
  double read_score(std::string_view cell, std::string_view column = {}) {
    const std::string_view text = trimmed(cell);
    // Made only for a message: quoting costs more than reading the number.
    auto of = [&] { return column.empty() ? std::string() : " of column " + text::quoted(column); };
    if (text.empty()) fail_line("the score" + of() + " is empty");
    const std::optional<double> v = analysis::parse_decimal(text);
    if (!v) fail_line("the score " + text::quoted(text) + of() + " is not a number");
    if (!std::isfinite(*v)) fail_line("the score " + text::quoted(text) + of() + " is not a finite number");
    return *v;
  }
  double read_score() { return read_score(score_); }

  Outcome read_outcome() {
    const std::string_view text = trimmed(outcome_);
    if (text.empty()) fail_line("the outcome is empty");
    if (options_.positive) {
      if (text == *options_.positive) return Outcome::event;
      if (other_.empty()) {
        other_ = text;
        other_line_ = row_line_;
      } else if (text != other_) {
        fail_line("the outcome " + text::quoted(text) + " is neither " + text::quoted(*options_.positive) +
                  " (an event) nor " + text::quoted(other_) + " (none, as on line " + std::to_string(other_line_) + ")");
      }
      return Outcome::none;
    }
    const std::string word = text::ascii_lower(text);
    if (word == "1" || word == "true" || word == "yes") return Outcome::event;
    if (word == "0" || word == "false" || word == "no") return Outcome::none;
    fail_line("the outcome " + text::quoted(text) +
              " is none of 1, true, yes (an event) or 0, false, no (none); --positive names the value of an event");
    return Outcome::neither;
  }

  [[noreturn]] void fail_file(const std::string& what) {
    throw ScoresError("scores file " + text::quoted(source_) + ": " + what);
  }
  // A row's fault names the line the row began on; the header's says so.
  [[noreturn]] void fail_line(const std::string& what) { fail_at(row_line_, what); }
  [[noreturn]] void fail_at(std::size_t line, const std::string& what) {
    throw ScoresError("scores file " + text::quoted(source_) + ": line " + std::to_string(line) +
                      (header_done_ ? ": " : " (the header): ") + what);
  }

  const std::string& source_;
  const ScoresOptions& options_;
  const std::vector<std::string>& more_columns_;
  Scores scores_;
  std::vector<std::string> header_;
  bool header_done_ = false;
  std::size_t outcome_at_ = 0, score_at_ = 1;
  std::size_t field_ = 0;
  bool row_has_text_ = false;
  std::size_t line_ = 0, row_line_ = 0, last_case_line_ = 0;
  char delimiter_ = ',';
  bool row_ended_ = false;
  std::exception_ptr failure_;  // thrown inside a libcsv callback
  std::string_view outcome_, score_;  // cells of the current row
  std::string outcome_copy_, score_copy_;
  // Further score columns: the slot of each field index (−1: none), their
  // cells in the current row and the copies of cells libcsv handed over.
  std::vector<int> more_slot_;
  std::vector<std::string_view> more_cells_;
  std::vector<std::string> more_copies_;
  std::size_t last_more_at_ = 0;
  std::string other_;  // with --positive: the one value of a non-event
  std::size_t other_line_ = 0;
};

}  // namespace

Scores read_scores(std::string_view text, const std::string& source, const ScoresOptions& options,
                   const std::vector<std::string>& more_columns) {
  return Reader(source, options, more_columns).read(text);
}

namespace {

// The whole stream: `expected` bytes (a regular file's size) at once, so a
// large file is never moved, then whatever follows in blocks of a mebibyte,
// stopping at a line beyond the bound.
std::string read_all(std::istream& in, const std::string& source, std::size_t expected) {
  std::string text(expected, '\0');
  in.read(text.data(), static_cast<std::streamsize>(expected));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t last_break = text.rfind('\n');
  std::size_t line_bytes = last_break == std::string::npos ? text.size() : text.size() - last_break - 1;
  constexpr std::size_t block = std::size_t{1} << 20;
  while (in && in.peek() != std::char_traits<char>::eof()) {
    const std::size_t had = text.size();
    text.resize(had + block);
    in.read(text.data() + had, static_cast<std::streamsize>(block));
    text.resize(had + static_cast<std::size_t>(in.gcount()));
    const std::size_t brk = text.rfind('\n');
    line_bytes = brk == std::string::npos || brk < had ? line_bytes + (text.size() - had) : text.size() - brk - 1;
    if (line_bytes > max_csv_line_bytes) {
      const auto line = std::count(text.begin(), text.end(), '\n') + 1;
      throw ScoresError("scores file " + text::quoted(source) + ": line " + std::to_string(line) + " " + too_long);
    }
  }
  // A signal cut the file short: what was read is not the file.
  stop_if_interrupted();
  if (in.bad()) throw ScoresError("scores file " + text::quoted(source) + ": cannot be read");
  return text;
}

}  // namespace

Scores read_scores_file(const std::string& path, const ScoresOptions& options,
                        const std::vector<std::string>& more_columns) {
  std::error_code ec;
  InterruptibleFile in(path);
  if (!in || std::filesystem::is_directory(path, ec))
    throw ScoresError("scores file " + text::quoted(path) + ": no such file or not readable");
  const std::uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  return read_scores(read_all(in, path, ec ? 0 : static_cast<std::size_t>(size)), path, options, more_columns);
}

Scores read_scores_stream(std::istream& in, const std::string& source, const ScoresOptions& options,
                          const std::vector<std::string>& more_columns) {
  return read_scores(read_all(in, source, 0), source, options, more_columns);
}

}  // namespace tarvek::batch
