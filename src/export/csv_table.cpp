#include "export/csv_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/number_text.h"
#include "files/atomic_file.h"

namespace tarvek::exporting {

namespace {

using engine::ResultTable;

// Text goes into one large buffer that is handed on whole whenever a row
// might no longer fit: no stream and no string per value.
constexpr std::size_t buffer_size = std::size_t{1} << 20;
// Longest field: a double's text or an int64 with its sign.
constexpr std::size_t max_field = engine::shortest_text_capacity;

// One column, resolved once: exactly one of the two pointers is set.
struct Column {
  const double* doubles = nullptr;
  const std::int64_t* whole = nullptr;
};

// Texts of the doubles a column met lately, by value. The lattice columns
// repeat few values (x over a stretch of rows, y over and over), so most
// texts are copied instead of worked out again.
class TextCache {
 public:
  // Small tables get a small cache: a one-row table needs one slot.
  explicit TextCache(std::size_t rows)
      : shift_(64 - std::clamp(static_cast<int>(std::bit_width(rows)), 1, max_slot_bits)),
        slots_(std::size_t{1} << (64 - shift_)) {}

  // The text of `v` at `out`; returns its end. Writes up to max_field bytes.
  char* put(char* out, double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15u) >> shift_];
    if (slot.size == 0 || slot.bits != bits) {
      if (std::isnan(v)) return out;  // an empty field: read back as missing
      const char* end = std::isinf(v) ? put_text(slot.text, v < 0 ? "-inf" : "inf")
                                      : engine::write_shortest_text(slot.text, v);
      slot.size = static_cast<std::uint8_t>(end - slot.text);
      slot.bits = bits;
    }
    std::memcpy(out, slot.text, max_field);  // a fixed size copies fastest
    return out + slot.size;
  }

 private:
  // 4096 slots hold the 1001 values of a lattice axis with few clashes.
  static constexpr int max_slot_bits = 12;

  struct Slot {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[max_field] = {};
  };

  static char* put_text(char* out, const char* text) {
    while (*text != '\0') *out++ = *text++;
    return out;
  }

  int shift_;
  std::vector<Slot> slots_;
};

std::vector<Column> resolve(const ResultTable& table) {
  std::vector<Column> columns;
  const std::size_t rows = table.rows();
  for (const engine::ResultColumn& c : table.columns) {
    if (c.size() != rows)
      throw std::invalid_argument("table " + table.name + ": column " + c.name + " has " +
                                  std::to_string(c.size()) + " rows, not " + std::to_string(rows));
    Column col;
    if (const auto* d = std::get_if<std::vector<double>>(&c.values))
      col.doubles = d->data();
    else
      col.whole = std::get<std::vector<std::int64_t>>(c.values).data();
    columns.push_back(col);
  }
  return columns;
}

// Writes the CSV text of `table` in pieces to `sink(std::string_view)`.
template <class Sink>
void write_csv(const ResultTable& table, LineEnd line_end, Sink&& sink) {
  const std::vector<Column> columns = resolve(table);
  const std::string_view eol = line_end == LineEnd::crlf ? "\r\n" : "\n";

  std::string header;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (c > 0) header += ',';
    header += table.columns[c].name;
  }
  header += eol;
  sink(std::string_view(header));
  if (columns.empty()) return;

  const std::size_t row_room = columns.size() * (max_field + 1) + eol.size();
  const std::size_t capacity = std::max(buffer_size, row_room);
  const std::unique_ptr<char[]> buffer(new char[capacity]);
  const std::size_t rows = table.rows();
  std::vector<TextCache> caches(columns.size(), TextCache(rows));
  char* const begin = buffer.get();
  char* const limit = begin + capacity - row_room;
  char* out = begin;
  for (std::size_t r = 0; r < rows; ++r) {
    if (out > limit) {
      sink(std::string_view(begin, static_cast<std::size_t>(out - begin)));
      out = begin;
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) *out++ = ',';
      const Column& col = columns[c];
      if (col.doubles != nullptr)
        out = caches[c].put(out, col.doubles[r]);
      else
        out = std::to_chars(out, out + max_field, col.whole[r]).ptr;
    }
    std::memcpy(out, eol.data(), eol.size());
    out += eol.size();
  }
  sink(std::string_view(begin, static_cast<std::size_t>(out - begin)));
}

}  // namespace

std::string csv_text(const ResultTable& table, LineEnd line_end) {
  std::string text;
  // Room for typical rows up front: growing a string of many megabytes step
  // by step costs as much as writing it. Unused room is never touched.
  text.reserve(64 + table.rows() * (table.columns.size() * 20 + 2));
  write_csv(table, line_end, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

void write_csv_pieces(const ResultTable& table, LineEnd line_end,
                      const std::function<void(std::string_view piece)>& sink) {
  write_csv(table, line_end, sink);
}

void write_csv_file(const ResultTable& table, const std::filesystem::path& path, LineEnd line_end) {
  files::AtomicFile file(path);
  write_csv(table, line_end, [&file](std::string_view piece) { file.write(piece); });
  file.commit();
}

}  // namespace tarvek::exporting
