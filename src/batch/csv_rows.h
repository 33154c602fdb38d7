// CSV rows: the cells of a CSV text read with libcsv, fed in pieces of any
// size. Used by the manifest reader. Guarantees: no exception crosses
// libcsv's C frames (a failure inside its callbacks is kept and thrown once
// libcsv has returned); a line longer than the limit stops the reading, so
// a source without line breaks (/dev/zero) costs no more than the limit.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace tarvek::batch {

// Not CSV, or a line beyond the limit; the text names the source.
class CsvError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t max_csv_line_bytes = std::size_t{1} << 20;

class CsvRows {
 public:
  // `source` names the text in messages (a file name, quoted).
  explicit CsvRows(std::string source, std::size_t max_line_bytes = max_csv_line_bytes);
  ~CsvRows();
  CsvRows(const CsvRows&) = delete;
  CsvRows& operator=(const CsvRows&) = delete;

  void feed(std::string_view bytes);
  // The rows, once the text has ended; a last line without its line break counts.
  std::vector<std::vector<std::string>> finish();

 private:
  static void on_field(void* cell, std::size_t length, void* self) noexcept;
  static void on_row_end(int terminator, void* self) noexcept;
  void check_line_lengths(std::string_view bytes);
  void throw_kept_failure();
  [[noreturn]] void syntax_error();

  std::string source_;
  std::size_t max_line_bytes_;
  std::unique_ptr<csv_parser> parser_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> current_;
  std::exception_ptr failure_;  // from a callback: libcsv cannot be stopped, so it is kept
  std::size_t line_bytes_ = 0;
  std::size_t line_ = 1;
};

}  // namespace tarvek::batch
