// Deflate pieces: an entry's bytes cut into pieces that are deflated one by one (ISA-L's igzip at
// level 1), each primed with the bytes before it and ended on a byte boundary, so that their
// outputs joined in order form one raw Deflate stream. Used by the zip packing to spread a large
// entry over several threads.
// Guarantees: inflating the joined stream gives the bytes back exactly; a piece's output depends on
// its bytes and the bytes before it only, never on the thread that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::exporting {

// Deflate looks back this far: the most of the bytes before a piece that
// its priming can use.
inline constexpr std::size_t deflate_window = 32 * 1024;

struct DeflatedPiece {
  std::string bytes;       // raw Deflate, no header
  std::uint32_t crc = 0;   // CRC-32 of the piece's input
  std::size_t size = 0;    // bytes of input
};

// Deflates `input`, primed with `before` (the end of the bytes that precede
// it in the entry; at most deflate_window of them are used). Only the `last`
// piece of an entry finishes the stream. Throws std::runtime_error when the
// deflater fails and std::bad_alloc without memory.
DeflatedPiece deflate_piece(std::string_view before, std::string_view input, bool last);

// The CRC-32 of the whole input from its pieces' CRCs, in order.
template <class Pieces>
std::uint32_t joined_crc(const Pieces& pieces);

// The CRC-32 of `a` followed by `b_size` bytes whose CRC is `b`.
std::uint32_t crc_then(std::uint32_t a, std::uint32_t b, std::size_t b_size);

template <class Pieces>
std::uint32_t joined_crc(const Pieces& pieces) {
  std::uint32_t crc = 0;
  for (const DeflatedPiece& p : pieces) crc = crc_then(crc, p.crc, p.size);
  return crc;
}

}  // namespace tarvek::exporting
