/*
 * Reads a whole data file in separate passes: decode to code points, split into lines, trim and
 * split each line into fields, check the table's shape, then parse the numbers. The order of the
 * checks decides which message a file with several faults gets. Bad UTF-8 comes first, then a file
 * without rows, a row wider than the first, a column count other than two, and last a field that
 * is no number. Every refusal carries failed data and one of two messages; a successful reading
 * has an empty message.
 */
#include "analysis/fuzz/roc_reference.h"

#include <cmath>
#include <string>
#include <vector>

#include "analysis/number_reading.h"

namespace tarvek::analysis::reference {

namespace {

// Strict UTF-8 decoding; false on any malformed, overlong, surrogate or
// out-of-range sequence.
bool decode(std::string_view bytes, std::u32string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char c = b(i);
    int n;
    char32_t cp;
    if (c < 0x80) n = 0, cp = c;
    else if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC. A sequence
    // cut short by the end of the text fails here as well.
    for (int k = 1; k <= n; ++k) {
      if (i + k >= bytes.size() || (b(i + k) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The smallest code point that needs n continuation bytes; a lower one is overlong. C0 AF
    // gives 0x2F, below 0x80, and is refused.
    const char32_t min[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += n + 1;
  }
  return true;
}

bool white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The inverse of decode, needed because the fields are kept as code points while the number parser
// is given bytes.
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

UserRocReading read_roc_bytes(std::string_view bytes) {
  const UserRocReading format{engine::UserRocData::failed(), roc_format_message};
  const UserRocReading dimensions{engine::UserRocData::failed(), roc_dimensions_message};
  // A leading UTF-8 byte-order mark is dropped before anything else.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Only the first byte decides, before any trimming, so a file starting with a blank or a plus
  // sign counts as having a header.
  const bool header = bytes.empty() || std::string_view(".-0123456789").find(bytes[0]) ==
                                           std::string_view::npos;
  std::u32string text;
  if (!decode(bytes, text)) return format;

  // Lines end at CR or LF.
  std::vector<std::u32string> lines(1);
  // CR LF leaves an empty line between the two, which is dropped below with the other blank lines.
  for (char32_t c : text) {
    if (c == '\n' || c == '\r') lines.emplace_back();
    else lines.back() += c;
  }
  std::vector<std::vector<std::u32string>> rows;
  for (auto& line : lines) {
    while (!line.empty() && white(line.back())) line.pop_back();
    std::size_t lead = 0;
    while (lead < line.size() && white(line[lead])) ++lead;
    line.erase(0, lead);
    if (line.empty()) continue;
    std::vector<std::u32string> fields(1);
    // A run of mixed separators counts as one, so "1, ;2" has two fields. A comma at the start or
    // end of the line still leaves an empty field there.
    bool in_separator = false;
    for (char32_t c : line) {
      if (c == ',' || c == ';' || white(c)) {
        if (!in_separator) fields.emplace_back();
        in_separator = true;
      } else {
        fields.back() += c;
        in_separator = false;
      }
    }
    rows.push_back(fields);
  }
  if (rows.empty()) return dimensions;
  // The first row sets the width even when it is the header, so it is measured before the header
  // is erased.
  const std::size_t columns = rows[0].size();
  if (header) rows.erase(rows.begin());
  for (const auto& r : rows)
    if (r.size() > columns) return format;
  if (columns != 2) return dimensions;
  std::vector<double> x, y;
  for (const auto& r : rows) {
    // Cells that are empty or absent from a short row stay NaN.
    double cell[2] = {NAN, NAN};
    for (std::size_t k = 0; k < r.size(); ++k) {
      if (r[k].empty()) continue;
      const auto v = parse_decimal(encode(r[k]));
      if (!v) return format;
      cell[k] = *v;
    }
    x.push_back(cell[0]);
    y.push_back(cell[1]);
  }
  return {engine::UserRocData::points(x, y), {}};
}

}  // namespace tarvek::analysis::reference
