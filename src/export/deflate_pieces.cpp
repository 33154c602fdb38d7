#include "export/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace tarvek::exporting {

namespace {

// A raw stream (no zlib header or trailer) with the default window and memory.
constexpr int raw_window_bits = -15;
constexpr int memory_level = 8;

struct Deflater {
  z_stream stream{};
  explicit Deflater(int level) {
    const int rc = deflateInit2(&stream, level, Z_DEFLATED, raw_window_bits, memory_level, Z_DEFAULT_STRATEGY);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw std::runtime_error(std::string("cannot start deflating: ") + zError(rc));
  }
  ~Deflater() { deflateEnd(&stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// zlib counts in uInt; a piece is far below its limit.
uInt as_uint(std::size_t n) { return static_cast<uInt>(n); }
const Bytef* as_bytes(const char* p) { return reinterpret_cast<const Bytef*>(p); }

// Output room kept by each thread between pieces: a fresh megabyte per piece
// would cost a page fault per page and zeroing that deflate overwrites.
Bytef* scratch(std::size_t size) {
  thread_local std::unique_ptr<Bytef[]> buffer;
  thread_local std::size_t capacity = 0;
  if (capacity < size) {
    buffer.reset(new Bytef[size]);
    capacity = size;
  }
  return buffer.get();
}

}  // namespace

DeflatedPiece deflate_piece(std::string_view before, std::string_view input, bool last, int level) {
  DeflatedPiece piece;
  piece.size = input.size();
  piece.crc = static_cast<std::uint32_t>(crc32(0L, as_bytes(input.data()), as_uint(input.size())));

  Deflater d(level);
  if (!before.empty()) {
    const std::string_view primed = before.substr(before.size() - std::min(before.size(), deflate_window));
    const int rc = deflateSetDictionary(&d.stream, as_bytes(primed.data()), as_uint(primed.size()));
    if (rc != Z_OK) throw std::runtime_error(std::string("cannot prime the deflater: ") + zError(rc));
  }
  // The bound covers a finished stream; a sync flush adds at most its empty
  // stored block (5 bytes) and the bits that align it.
  const std::size_t room = deflateBound(&d.stream, as_uint(input.size())) + 16;
  Bytef* out = scratch(room);
  d.stream.next_in = const_cast<Bytef*>(as_bytes(input.data()));
  d.stream.avail_in = as_uint(input.size());
  d.stream.next_out = out;
  d.stream.avail_out = as_uint(room);
  // Only the last piece sets the final-block bit; the others end on a byte
  // boundary so that the next piece's blocks can follow directly.
  const int rc = deflate(&d.stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? rc == Z_STREAM_END : (rc == Z_OK && d.stream.avail_in == 0 && d.stream.avail_out > 0);
  if (!done) throw std::runtime_error(std::string("cannot deflate: ") + (rc < 0 ? zError(rc) : "output did not fit"));
  piece.bytes.assign(reinterpret_cast<const char*>(out), room - d.stream.avail_out);
  return piece;
}

std::uint32_t crc_then(std::uint32_t a, std::uint32_t b, std::size_t b_size) {
  return static_cast<std::uint32_t>(crc32_combine(a, b, static_cast<z_off_t>(b_size)));
}

}  // namespace tarvek::exporting
