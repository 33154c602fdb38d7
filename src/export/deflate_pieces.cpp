#include "export/deflate_pieces.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace tarvek::exporting {

namespace {

// zlib and ISA-L count in 32 bits; a piece is far below that.
std::uint32_t as_u32(std::size_t n) { return static_cast<std::uint32_t>(n); }

// What a thread keeps between pieces: the deflater's level buffer and the
// output room. A fresh megabyte per piece would cost a page fault per page
// and zeroing that the deflater overwrites.
struct Workspace {
  std::unique_ptr<std::uint8_t[]> level_buffer{new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]};
  std::unique_ptr<std::uint8_t[]> out;
  std::size_t capacity = 0;

  void grow(std::size_t size, std::size_t keep) {
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[size]);
    if (keep > 0) std::memcpy(bigger.get(), out.get(), keep);
    out = std::move(bigger);
    capacity = size;
  }
};

Workspace& workspace() {
  thread_local Workspace w;
  return w;
}

}  // namespace

DeflatedPiece deflate_piece(std::string_view before, std::string_view input, bool last) {
  DeflatedPiece piece;
  piece.size = input.size();
  piece.crc = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(input.data()), as_u32(input.size())));

  Workspace& w = workspace();
  isal_zstream stream;
  isal_deflate_init(&stream);
  // Level 1: three times zlib's speed at its level 1 on the lattice table,
  // and smaller (33 MB at N = 1000 packs to 12.4 MB against zlib's 13.1 MB).
  stream.level = 1;
  stream.level_buf = w.level_buffer.get();
  stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  if (!before.empty()) {
    std::string_view primed = before.substr(before.size() - std::min(before.size(), deflate_window));
    // ISA-L reads the dictionary only; its signature lacks the const.
    if (isal_deflate_set_dict(&stream, reinterpret_cast<std::uint8_t*>(const_cast<char*>(primed.data())),
                              as_u32(primed.size())) != COMP_OK)
      throw std::runtime_error("cannot prime the deflater");
  }
  stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
  stream.avail_in = as_u32(input.size());
  // Only the last piece ends the stream; the others end with a sync flush on
  // a byte boundary, so that the next piece's blocks can follow directly.
  stream.end_of_stream = last ? 1 : 0;
  stream.flush = last ? NO_FLUSH : SYNC_FLUSH;

  // Room for incompressible input in most cases; grown when it is not.
  const std::size_t room = input.size() + input.size() / 8 + 1024;
  if (w.capacity < room) w.grow(room, 0);
  std::size_t produced = 0;
  for (;;) {
    stream.next_out = w.out.get() + produced;
    stream.avail_out = as_u32(w.capacity - produced);
    if (isal_deflate(&stream) != COMP_OK) throw std::runtime_error("cannot deflate");
    produced = w.capacity - stream.avail_out;
    const bool done = last ? stream.internal_state.state == ZSTATE_END
                           : stream.avail_in == 0 && stream.internal_state.state == ZSTATE_NEW_HDR;
    if (done) break;
    if (stream.avail_out > 0) throw std::runtime_error("cannot deflate: the deflater stopped");
    w.grow(w.capacity * 2, produced);
  }
  piece.bytes.assign(reinterpret_cast<const char*>(w.out.get()), produced);
  return piece;
}

std::uint32_t crc_then(std::uint32_t a, std::uint32_t b, std::size_t b_size) {
  return static_cast<std::uint32_t>(crc32_combine(a, b, static_cast<z_off_t>(b_size)));
}

}  // namespace tarvek::exporting
