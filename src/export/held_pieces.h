// Held pieces: an archive's deflated pieces from the moment they are made
// until libzip copies them into the archive: in memory up to a bound, past it
// in an unnamed file of the work folder. Used by the zip packing.
// Guarantees: the memory the waiting pieces take never passes the bound, so
// an entry of any size packs in bounded memory; the file vanishes with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "export/deflate_pieces.h"

namespace tarvek::exporting {

// A piece as it waits: its bytes in memory, or their place in the file.
struct HeldPiece : DeflatedPiece {
  std::size_t length = 0;                  // bytes of raw Deflate
  std::optional<std::uint64_t> filed_at;   // where they lie in the file, when there
};

class HeldPieces {
 public:
  // Pieces beyond `memory_bound` bytes of Deflate go to a file made in
  // `folder` when the first one comes.
  HeldPieces(std::filesystem::path folder, std::size_t memory_bound);
  ~HeldPieces();
  HeldPieces(const HeldPieces&) = delete;
  HeldPieces& operator=(const HeldPieces&) = delete;

  // Takes a piece just made into `slot`; safe on several threads at once for
  // different slots. Throws std::runtime_error when the file cannot be made
  // or written.
  void keep(DeflatedPiece&& piece, HeldPiece& slot);

  // Copies `n` bytes of a piece, from `offset` on, to `out`; false with errno
  // set when the file cannot be read.
  bool read(const HeldPiece& piece, std::size_t offset, char* out, std::size_t n) const;

  std::uint64_t filed_bytes() const { return end_; }

 private:
  void open_file();  // with the lock held

  const std::filesystem::path folder_;
  const std::size_t memory_bound_;
  std::mutex mutex_;
  std::size_t in_memory_ = 0;
  std::uint64_t end_ = 0;
  int fd_ = -1;
};

}  // namespace tarvek::exporting
