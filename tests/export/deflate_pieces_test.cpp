#include "export/deflate_pieces.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <string>
#include <vector>

namespace tarvek::exporting {
namespace {

// The joined pieces inflated by zlib as one raw stream; fails the test when
// the stream is broken or does not end where the pieces end.
std::string inflate_joined(const std::vector<DeflatedPiece>& pieces, std::size_t size) {
  std::string joined;
  for (const DeflatedPiece& p : pieces) joined += p.bytes;
  std::string out(size + 1, '\0');  // one byte more: a stream that gives too much shows
  z_stream s{};
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  s.next_in = reinterpret_cast<Bytef*>(joined.data());
  s.avail_in = static_cast<uInt>(joined.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END) << "the joined pieces are not one finished stream";
  EXPECT_EQ(s.avail_in, 0u) << "bytes left after the final block";
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

// `data` cut into pieces of `piece` bytes (at least one), each primed with
// everything before it, made last to first as threads may make them.
std::vector<DeflatedPiece> deflate_in_pieces(const std::string& data, std::size_t piece) {
  const std::size_t count = std::max<std::size_t>(1, (data.size() + piece - 1) / piece);
  std::vector<DeflatedPiece> pieces(count);
  const std::string_view all(data);
  for (std::size_t k = count; k-- > 0;)
    pieces[k] = deflate_piece(all.substr(0, k * piece), all.substr(k * piece, piece), k + 1 == count);
  return pieces;
}

std::string sample(const std::string& kind, std::size_t size) {
  std::mt19937 rng(11);
  std::string s;
  if (kind == "random") {
    for (std::size_t i = 0; i < size; ++i) s += static_cast<char>(rng());
  } else {  // lines of a lattice table: long repeats across piece boundaries
    while (s.size() < size) s += "0.0" + std::to_string(rng() % 1000) + ",0.45575116378314437,0.51\n";
    s.resize(size);
  }
  return s;
}

TEST(DeflatePieces, JoinedPiecesInflateToTheInputAtEveryBoundary) {
  constexpr std::size_t piece = 4096;
  for (const char* kind : {"random", "text"}) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 3 * piece + 17, 40 * piece}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(size));
      const std::string data = sample(kind, size);
      const std::vector<DeflatedPiece> pieces = deflate_in_pieces(data, piece);
      EXPECT_TRUE(inflate_joined(pieces, size) == data);
      const uLong whole = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                static_cast<uInt>(data.size()));
      EXPECT_EQ(joined_crc(pieces), whole);
    }
  }
}

// Priming with the bytes before a piece keeps text nearly as small as one
// stream would make it.
TEST(DeflatePieces, PrimingKeepsTheSizeCloseToOneStream) {
  constexpr std::size_t piece = 64 * 1024;
  const std::string data = sample("text", 32 * piece);
  std::size_t pieces_size = 0;
  for (const DeflatedPiece& p : deflate_in_pieces(data, piece)) pieces_size += p.bytes.size();
  const std::size_t one_stream = deflate_piece({}, data, true).bytes.size();
  EXPECT_LT(static_cast<double>(pieces_size), 1.02 * static_cast<double>(one_stream));
}

}  // namespace
}  // namespace tarvek::exporting
