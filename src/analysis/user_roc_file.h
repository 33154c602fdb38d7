// User ROC data file: the reader that turns the user's text file of points
// into UserRocData. Used when a press loads the data file; no Tk, streaming,
// so it is fast on large files. Guarantees: a failure carries one message.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/user_roc_data.h"

namespace tarvek::analysis {

inline constexpr const char* roc_path_message =
    "Filepath does not correspond to file (else: calculate and plot without user's ROC data input)";
inline constexpr const char* roc_format_message =
    "File format is not supported (else: calculate and plot without user's ROC data input)";
inline constexpr const char* roc_dimensions_message =
    "Data dimensions are not correct (input data must have 2 cols, else: calculate and plot "
    "without user's ROC data input)";

struct UserRocReading {
  engine::UserRocData data;  // points, or failed
  std::string message;       // empty on success
};

// Parses the bytes of a data file fed in pieces of any size. A leading UTF-8
// byte-order mark is skipped; the first byte after it decides whether the
// first non-blank line is a header; lines end at LF, CR LF or CR; each line,
// trimmed, splits at every run of commas, semicolons and white space. A
// missing cell and the word nan give NaN.
class UserRocParser {
 public:
  void feed(std::string_view bytes);
  UserRocReading finish();
  // The input's size when known: room for every point it can hold is taken
  // at once, so the columns are never copied while they grow.
  void expect_bytes(std::size_t bytes);

  // The whole input at once, the same reading as feed() and finish(). From
  // `split_from` bytes on it is split at a line end once the table's width
  // is known, and its second half read on a helper thread meanwhile.
  static constexpr std::size_t split_from_bytes = std::size_t{4} << 20;
  static UserRocReading read_all(std::string_view bytes, std::size_t split_from = split_from_bytes);

 private:

  void take_line(std::string_view line);
  // A line of two plain numbers in ASCII, taken without splitting; false
  // leaves the line to take_line's general rules.
  bool take_two_cells(std::string_view line);
  void fail_format() { format_error_ = true; }

  bool started_ = false;     // the first line has been seen
  bool header_ = false;
  bool format_error_ = false;
  std::size_t columns_ = 0;  // 0 until the first non-blank line
  std::string partial_;      // an unfinished line from earlier pieces
  std::vector<std::string_view> fields_;
  std::vector<double> x_, y_;
};

// Reads the file at `path` (regular files only: a folder, a device or a pipe
// fails like a missing file, so a read can neither block nor run forever).
// A file of split_from_bytes or more is read in two halves when the
// caller's thread budget allows `helpers` >= 1 (the caller's budget less
// one); with 0 it stays on the calling thread.
UserRocReading read_user_roc_data(const std::string& path, int helpers = 0);

struct SharedUserRocReading {
  engine::SharedUserRocData data;  // points, or failed; never null
  std::string message;             // empty on success
};

// The last data file of split_from_bytes or more that was parsed: its bytes
// and what they gave. A press reads its data file anew every time; an
// unchanged large one then costs its reading and one comparison, not a parse.
struct UserRocFileMemo {
  std::string bytes;
  engine::SharedUserRocData data;  // null: nothing kept yet
  std::string message;
};

// The same reading, shared: a large file whose bytes equal the memo's gives
// the memo's data without being parsed again; another large file parsed
// takes the memo's place. Small files are parsed every time.
SharedUserRocReading read_user_roc_data(const std::string& path, int helpers, UserRocFileMemo& memo);

// Reads the points from an open stream until its end, with the same rules
// (standard input of the command-line program, text held in memory). A
// stream that fails to read fails like a missing file.
UserRocReading read_user_roc_data(std::istream& in);

}  // namespace tarvek::analysis
