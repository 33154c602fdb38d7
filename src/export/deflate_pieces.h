// Deflate pieces: an entry's bytes cut into pieces that are deflated one by one, each primed with
// the 32 KiB before it and ended on a byte boundary, so that their outputs joined in order form one
// raw Deflate stream. Used by the zip packing to spread a large entry over several threads.
// Guarantees: inflating the joined stream gives the bytes back exactly; a piece's output depends on
// the bytes and the piece size only, never on the thread that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::exporting {

// A mebibyte: large enough that priming and flushing cost under 1 % in size,
// small enough that the lattice table of N = 1000 (33 MB) splits evenly
// between threads.
inline constexpr std::size_t deflate_piece_size = std::size_t{1} << 20;

struct DeflatedPiece {
  std::string bytes;       // raw Deflate, no header
  std::uint32_t crc = 0;   // CRC-32 of the piece's input
  std::size_t size = 0;    // bytes of input
};

// How many pieces `size` bytes make: at least one, so that empty input still
// gives a finished stream.
std::size_t deflate_piece_count(std::size_t size, std::size_t piece_size = deflate_piece_size);

// Deflates piece `index` of `data` at `level` (1 to 9). Throws
// std::runtime_error when zlib fails and std::bad_alloc without memory.
DeflatedPiece deflate_piece(std::string_view data, std::size_t index, int level,
                            std::size_t piece_size = deflate_piece_size);

// The CRC-32 of the whole input from its pieces' CRCs, in order.
std::uint32_t joined_crc(const std::vector<DeflatedPiece>& pieces);

}  // namespace tarvek::exporting
