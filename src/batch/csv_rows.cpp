/*
 * Hands text to libcsv piece by piece and collects the cells that its callbacks return: on_field
 * appends to current_, and on_row_end moves that row into rows_. Call feed as often as needed,
 * then finish once, because finish moves the rows out.
 */
#include "batch/csv_rows.h"

#include <csv.h>

#include <utility>

namespace tarvek::batch {

CsvRows::CsvRows(std::string source, std::size_t max_line_bytes)
    : source_(std::move(source)), max_line_bytes_(max_line_bytes), parser_(new csv_parser) {
  if (csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    parser_.reset();
    throw CsvError("cannot start reading " + source_);
  }
}

CsvRows::~CsvRows() {
  if (parser_) csv_free(parser_.get());
}

void CsvRows::on_field(void* cell, std::size_t length, void* self) noexcept {
  auto* me = static_cast<CsvRows*>(self);
  if (me->failure_) return;
  try {
    me->current_.emplace_back(cell ? static_cast<const char*>(cell) : "", cell ? length : 0);
  } catch (...) {
    me->failure_ = std::current_exception();
  }
}

void CsvRows::on_row_end(int, void* self) noexcept {
  auto* me = static_cast<CsvRows*>(self);
  if (me->failure_) return;
  try {
    me->rows_.push_back(std::move(me->current_));
    // A moved-from vector has no promised contents; clear makes the next row start empty.
    me->current_.clear();
  } catch (...) {
    me->failure_ = std::current_exception();
  }
}

void CsvRows::check_line_lengths(std::string_view bytes) {
  for (;;) {
    const std::size_t brk = bytes.find_first_of("\r\n");
    const std::size_t run = brk == std::string_view::npos ? bytes.size() : brk;
    // line_bytes_ carries over from earlier pieces: with a limit of 10, a piece of 6 bytes and
    // then one of 5, neither with a break, fail at 11.
    if (line_bytes_ + run > max_line_bytes_)
      throw CsvError(source_ + " has a line longer than " + std::to_string(max_line_bytes_) + " bytes (line " +
                     std::to_string(line_) + ")");
    if (brk == std::string_view::npos) {
      line_bytes_ += run;
      return;
    }
    line_bytes_ = 0;
    // Only \n counts, so \r\n moves the line number on by one, not two.
    if (bytes[brk] == '\n') ++line_;
    bytes.remove_prefix(brk + 1);
  }
}

void CsvRows::throw_kept_failure() {
  if (failure_) std::rethrow_exception(failure_);
}

void CsvRows::syntax_error() {
  throw CsvError(source_ + " is not valid CSV (" + csv_strerror(csv_error(parser_.get())) + ", after " +
                 std::to_string(rows_.size()) + " complete rows)");
}

void CsvRows::feed(std::string_view bytes) {
  check_line_lengths(bytes);
  const std::size_t used = csv_parse(parser_.get(), bytes.data(), bytes.size(), on_field, on_row_end, this);
  // Comes before the syntax check, so that a callback's own failure is not reported as bad CSV.
  throw_kept_failure();
  if (used != bytes.size()) syntax_error();
}

std::vector<std::vector<std::string>> CsvRows::finish() {
  // Closes the last row through the same callbacks, so a kept failure is possible here too;
  // CSV_STRICT_FINI makes a quote left open an error.
  const int status = csv_fini(parser_.get(), on_field, on_row_end, this);
  throw_kept_failure();
  if (status != 0) syntax_error();
  return std::move(rows_);
}

}  // namespace tarvek::batch
