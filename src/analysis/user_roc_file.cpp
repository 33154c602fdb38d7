#include "analysis/user_roc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/number_reading.h"
#include "engine/table_storage.h"
#include "text/text_space.h"
#include "text/utf8.h"

namespace tarvek::analysis {

namespace {

bool all_ascii(std::string_view s) {
  unsigned char acc = 0;
  for (char c : s) acc |= static_cast<unsigned char>(c);
  return acc < 0x80;
}

std::size_t separator_at(std::string_view s, std::size_t i) {
  if (s[i] == ',' || s[i] == ';') return 1;
  return text::space_at(s, i);
}

// Fields of a trimmed, non-empty line split at every run of separators; a
// separator at either end gives an empty field there.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0, pos = 0;
  while (pos < line.size()) {
    std::size_t n = separator_at(line, pos);
    if (n == 0) {
      ++pos;
      continue;
    }
    fields.push_back(line.substr(start, pos - start));
    pos += n;
    while (pos < line.size() && (n = separator_at(line, pos)) != 0) pos += n;
    start = pos;
  }
  fields.push_back(line.substr(start));
}

// The same for a line of ASCII only, where every separator is one byte: the
// common case, kept free of calls per byte.
bool ascii_separator(char c) { return c == ',' || c == ';' || c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_ascii(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && (s[begin] == ' ' || (s[begin] >= '\t' && s[begin] <= '\r'))) ++begin;
  while (end > begin && (s[end - 1] == ' ' || (s[end - 1] >= '\t' && s[end - 1] <= '\r'))) --end;
  return s.substr(begin, end - begin);
}

void split_ascii_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0, pos = 0;
  const std::size_t size = line.size();
  while (pos < size) {
    if (!ascii_separator(line[pos])) {
      ++pos;
      continue;
    }
    fields.push_back(line.substr(start, pos - start));
    while (++pos < size && ascii_separator(line[pos])) {
    }
    start = pos;
  }
  fields.push_back(line.substr(start));
}

constexpr double no_number = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

void UserRocParser::expect_bytes(std::size_t bytes) {
  // A data line takes at least four bytes ("0,0" and its end). Room not
  // written to costs address space only; past this the columns grow as usual.
  constexpr std::size_t most_reserved = std::size_t{1} << 24;
  const std::size_t points = std::min(bytes / 4 + 1, most_reserved);
  engine::detail::reserve_column(x_, points, false);
  engine::detail::reserve_column(y_, points, false);
}

void UserRocParser::feed(std::string_view bytes) {
  if (bytes.empty() || format_error_) return;
  // CR, LF and CR LF all end a line; the empty line inside CR LF is blank
  // and skipped like any other. The next CR is looked for once and kept, so
  // files without one are searched for LF alone.
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t next_cr = 0;  // the next CR at or after it, or size; valid when >= i
  bool cr_known = false;
  std::size_t i = 0;
  while (i < size) {
    if (!cr_known || next_cr < i) {
      const void* cr = std::memchr(data + i, '\r', size - i);
      next_cr = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : size;
      cr_known = true;
    }
    const void* lf = std::memchr(data + i, '\n', std::min(next_cr, size) - i);
    const std::size_t j = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : next_cr;
    if (j == size) {
      partial_.append(bytes.substr(i));
      return;
    }
    if (partial_.empty()) {
      take_line(bytes.substr(i, j - i));
    } else {
      partial_.append(bytes.substr(i, j - i));
      take_line(partial_);
      partial_.clear();
    }
    if (format_error_) return;
    i = j + 1;
  }
}

bool UserRocParser::take_two_cells(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // A signed plain numeral that ends at a separator or the line's end.
  auto cell = [&](double& value) {
    double sign = 1.0;
    if (p < end && (*p == '-' || *p == '+')) sign = *p++ == '-' ? -1.0 : 1.0;
    p = detail::read_plain_numeral(p, end, value);
    if (p == nullptr || (p < end && !ascii_separator(*p))) return false;
    value = sign * value;
    return true;
  };
  double x = 0, y = 0;
  while (p < end && blank(*p)) ++p;
  if (!cell(x)) return false;
  const char* const gap = p;
  while (p < end && ascii_separator(*p)) ++p;
  if (p == gap || p == end || !cell(y)) return false;
  while (p < end && blank(*p)) ++p;
  if (p != end) return false;
  x_.push_back(x);
  y_.push_back(y);
  return true;
}

void UserRocParser::take_line(std::string_view line) {
  // The usual line once a two-column table has begun.
  if (started_ && columns_ == 2 && take_two_cells(line)) return;
  if (!started_) {
    // The first line always arrives whole, so a byte-order mark split across
    // reads is seen here in one piece. Spreadsheets write one before "CSV
    // UTF-8"; the byte after it decides the header. A line with nothing
    // after the mark ended at CR or LF, which is no number either.
    started_ = true;
    if (line.starts_with(utf8_byte_order_mark)) line.remove_prefix(utf8_byte_order_mark.size());
    header_ = line.empty() || line[0] == '\0' || std::strchr(".-0123456789", line[0]) == nullptr;
  }
  if (all_ascii(line)) {
    line = trim_ascii(line);
    if (line.empty()) return;
    split_ascii_fields(line, fields_);
  } else {
    if (!text::valid_utf8(line)) return fail_format();
    line = text::trim_space(line);
    if (line.empty()) return;
    split_fields(line, fields_);
  }
  if (columns_ == 0) {
    columns_ = fields_.size();
    if (header_) return;
  }
  if (fields_.size() > columns_) return fail_format();
  // Other widths fail on their dimensions once the whole file has been
  // checked for format faults; their cells are never looked at.
  if (columns_ != 2) return;
  double cell[2] = {no_number, no_number};
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    if (fields_[k].empty()) continue;
    const auto v = parse_decimal(fields_[k]);
    if (!v) return fail_format();
    cell[k] = *v;
  }
  x_.push_back(cell[0]);
  y_.push_back(cell[1]);
}

UserRocReading UserRocParser::finish() {
  if (!format_error_ && !partial_.empty()) {
    take_line(partial_);
    partial_.clear();
  }
  if (format_error_) return {engine::UserRocData::failed(), roc_format_message};
  if (columns_ != 2) return {engine::UserRocData::failed(), roc_dimensions_message};
  return {engine::UserRocData::points(std::move(x_), std::move(y_)), {}};
}

namespace {

// The end of the line that starts at `from`, just past its CR or LF; the
// input's size when the line is unfinished.
std::size_t past_line_end(std::string_view bytes, std::size_t from) {
  const std::size_t j = bytes.find_first_of("\r\n", from);
  return j == std::string_view::npos ? bytes.size() : j + 1;
}

}  // namespace

UserRocReading UserRocParser::read_all(std::string_view bytes, std::size_t split_from) {
  UserRocParser first;
  first.expect_bytes(bytes.size());
  // Lines are taken one by one until the first non-blank one has fixed the
  // table's width (and said whether it is a header).
  std::size_t pos = 0;
  while (pos < bytes.size() && first.columns_ == 0 && !first.format_error_) {
    const std::size_t next = past_line_end(bytes, pos);
    first.feed(bytes.substr(pos, next - pos));
    pos = next;
  }
  const std::size_t rest = bytes.size() - pos;
  std::size_t cut = bytes.size();
  if (rest >= split_from && rest > 1 && !first.format_error_) cut = past_line_end(bytes, pos + rest / 2);
  if (cut < bytes.size()) {
    UserRocParser second;
    second.started_ = true;
    second.header_ = first.header_;
    second.columns_ = first.columns_;
    second.expect_bytes(bytes.size() - cut);
    const std::string_view tail = bytes.substr(cut);
    std::exception_ptr failure;
    std::thread helper;
    try {
      helper = std::thread([&second, &failure, tail] {
        try {
          second.feed(tail);
          if (!second.format_error_ && !second.partial_.empty()) second.take_line(second.partial_);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: this thread reads it all, below.
    }
    if (helper.joinable()) {
      std::exception_ptr own;
      try {
        first.feed(bytes.substr(pos, cut - pos));
      } catch (...) {
        own = std::current_exception();
      }
      helper.join();
      if (own) std::rethrow_exception(own);
      if (failure) std::rethrow_exception(failure);
      // The first half ends at a line end, so nothing of it is left over.
      if (second.format_error_) first.fail_format();
      if (!first.format_error_) {
        first.x_.insert(first.x_.end(), second.x_.begin(), second.x_.end());
        first.y_.insert(first.y_.end(), second.y_.begin(), second.y_.end());
      }
      return first.finish();
    }
  }
  first.feed(bytes.substr(pos));
  return first.finish();
}

namespace {

// A regular file opened for reading; a large one already read whole.
struct OpenedFile {
  int fd = -1;  // open while a small file waits to be parsed
  bool found = false;
  bool large = false;
  bool as_compared = false;  // a large one holds exactly the bytes it was compared with
  std::size_t size = 0;
  std::string bytes;  // a large file's whole content, unless as_compared
};

// Room for a large file's bytes, on huge pages (a page fault each 4 KiB
// costs more than parsing them).
void make_room(std::string& bytes, std::size_t size) {
  bytes.reserve(size + 1);
  engine::detail::advise_large_block(bytes.data(), bytes.capacity(), true);
}

// Appends the rest of the file to `bytes`; false on a read error.
bool read_rest(int fd, std::string& bytes) {
  std::size_t filled = bytes.size();
  for (;;) {
    if (filled == bytes.size()) bytes.resize(std::max(bytes.capacity(), bytes.size() + (1 << 18)));
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return true;
}

// pread, tried again when a signal interrupts it.
ssize_t pread_retried(int fd, char* to, std::size_t bytes, std::size_t at) {
  for (;;) {
    const ssize_t n = ::pread(fd, to, bytes, static_cast<off_t>(at));
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Whether the file holds old's bytes from `from` to `to`; false with
// `failed` on a read error.
bool holds_range(int fd, std::string_view old, std::size_t from, std::size_t to, bool& failed) {
  static thread_local std::vector<char> piece(std::size_t{1} << 18);
  for (std::size_t at = from; at < to;) {
    const ssize_t n = pread_retried(fd, piece.data(), std::min(piece.size(), to - at), at);
    if (n < 0) return failed = true, false;
    if (n == 0 || std::memcmp(old.data() + at, piece.data(), static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the file ends at `size`.
bool ends_at(int fd, std::size_t size, bool& failed) {
  char extra = 0;
  const ssize_t n = pread_retried(fd, &extra, 1, size);
  if (n < 0) return failed = true, false;
  return n == 0;
}

// Whether the file is `old` to its end, its second half compared on a
// helper thread when `helpers` >= 1. Where it differs, `bytes` takes the
// whole file. False with `failed` on a read error.
bool read_comparing(int fd, const std::string& old, std::size_t size, int helpers, std::string& bytes,
                    bool& failed) {
  bool same = size == old.size();
  if (same) {
    std::size_t mid = helpers > 0 ? old.size() / 2 : old.size();
    bool second_same = true, second_failed = false;
    {
      std::jthread helper;
      try {
        if (mid < old.size())
          helper = std::jthread([&] { second_same = holds_range(fd, old, mid, old.size(), second_failed); });
      } catch (const std::system_error&) {
        mid = old.size();  // no thread to be had: all of it here
      }
      same = holds_range(fd, old, 0, mid, failed);
    }
    failed = failed || second_failed;
    same = same && second_same && !failed && ends_at(fd, old.size(), failed);
  }
  if (same || failed) return same;
  make_room(bytes, size);
  if (::lseek(fd, 0, SEEK_SET) != 0 || !read_rest(fd, bytes)) failed = true;
  return false;
}

// Opens `path`; a large file is read whole, or only compared with
// `compare_with` when given, kept only where it differs.
OpenedFile open_data_file(const std::string& path, const std::string* compare_with = nullptr, int helpers = 0) {
  OpenedFile f;
  if (path.find('\0') != std::string::npos) return f;
  // Non-blocking open so that a named pipe without a writer cannot hang the press.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return f;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return f;
  }
  f.size = static_cast<std::size_t>(info.st_size);
  if (f.size < UserRocParser::split_from_bytes) {
    f.fd = fd;
    f.found = true;
    return f;
  }
  bool failed = false;
  if (compare_with != nullptr) {
    f.as_compared = read_comparing(fd, *compare_with, f.size, helpers, f.bytes, failed);
  } else {
    make_room(f.bytes, f.size);
    failed = !read_rest(fd, f.bytes);
  }
  ::close(fd);
  if (failed) {
    f.bytes.clear();
    f.as_compared = false;
    return f;
  }
  f.found = f.large = true;
  return f;
}

UserRocReading parse_large(const std::string& bytes, int helpers) {
  // Without a helper to spare, the halves are never split.
  return UserRocParser::read_all(bytes, helpers > 0 ? UserRocParser::split_from_bytes : bytes.size() + 1);
}

// Parses a small file as it is read, and closes it.
UserRocReading parse_small(OpenedFile& f) {
  UserRocParser parser;
  parser.expect_bytes(f.size);
  std::vector<char> buffer(1 << 18);
  for (;;) {
    const ssize_t n = ::read(f.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(f.fd);
      return {engine::UserRocData::failed(), roc_path_message};
    }
    if (n == 0) break;
    parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(f.fd);
  return parser.finish();
}

}  // namespace

UserRocReading read_user_roc_data(const std::string& path, int helpers) {
  OpenedFile f = open_data_file(path);
  if (!f.found) return {engine::UserRocData::failed(), roc_path_message};
  return f.large ? parse_large(f.bytes, helpers) : parse_small(f);
}

SharedUserRocReading read_user_roc_data(const std::string& path, int helpers, UserRocFileMemo& memo) {
  // The same bytes give the same reading: only they are compared, as they
  // are read, never the file's size or times, which an edit may leave as
  // they were.
  OpenedFile f = open_data_file(path, memo.data != nullptr ? &memo.bytes : nullptr, helpers);
  if (!f.found) return {engine::share(engine::UserRocData::failed()), roc_path_message};
  if (!f.large) {
    UserRocReading reading = parse_small(f);
    return {engine::share(std::move(reading.data)), std::move(reading.message)};
  }
  if (f.as_compared) return {memo.data, memo.message};
  UserRocReading reading = parse_large(f.bytes, helpers);
  memo.bytes = std::move(f.bytes);
  memo.data = engine::share(std::move(reading.data));
  memo.message = std::move(reading.message);
  return {memo.data, memo.message};
}

UserRocReading read_user_roc_data(std::istream& in) {
  UserRocParser parser;
  std::vector<char> buffer(1 << 18);
  while (in.good()) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize n = in.gcount();
    if (n > 0) parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  if (in.bad()) return {engine::UserRocData::failed(), roc_path_message};
  return parser.finish();
}

}  // namespace tarvek::analysis
