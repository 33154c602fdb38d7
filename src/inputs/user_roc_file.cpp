#include "inputs/user_roc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "inputs/number_reading.h"
#include "inputs/text_space.h"
#include "inputs/utf8_text.h"

namespace tarvek::inputs {

namespace {

bool all_ascii(std::string_view s) {
  unsigned char acc = 0;
  for (char c : s) acc |= static_cast<unsigned char>(c);
  return acc < 0x80;
}

std::size_t separator_at(std::string_view s, std::size_t i) {
  if (s[i] == ',' || s[i] == ';') return 1;
  return space_at(s, i);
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

constexpr double no_number = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

void UserRocParser::feed(std::string_view bytes) {
  if (bytes.empty() || format_error_) return;
  // CR, LF and CR LF all end a line; the empty line inside CR LF is blank
  // and skipped like any other.
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r') ++j;
    if (j == bytes.size()) {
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

void UserRocParser::take_line(std::string_view line) {
  if (!started_) {
    // The first line always arrives whole, so a byte-order mark split across
    // reads is seen here in one piece. Spreadsheets write one before "CSV
    // UTF-8"; the byte after it decides the header. A line with nothing
    // after the mark ended at CR or LF, which is no number either.
    started_ = true;
    if (line.starts_with(utf8_byte_order_mark)) line.remove_prefix(utf8_byte_order_mark.size());
    header_ = line.empty() || line[0] == '\0' || std::strchr(".-0123456789", line[0]) == nullptr;
  }
  if (!all_ascii(line) && !valid_utf8(line)) return fail_format();
  line = trim_space(line);
  if (line.empty()) return;
  split_fields(line, fields_);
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

UserRocReading read_user_roc_data(const std::string& path) {
  const UserRocReading no_file{engine::UserRocData::failed(), roc_path_message};
  if (path.find('\0') != std::string::npos) return no_file;
  // Non-blocking open so that a named pipe without a writer cannot hang the press.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return no_file;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return no_file;
  }
  UserRocParser parser;
  std::vector<char> buffer(1 << 18);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return no_file;
    }
    if (n == 0) break;
    parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return parser.finish();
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

}  // namespace tarvek::inputs
