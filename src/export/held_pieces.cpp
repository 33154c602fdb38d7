/*
 * Parks deflated pieces until they are read back: keep() leaves the bytes in the slot while a
 * running total fits the bound, and otherwise puts them in one shared file. The mutex covers the
 * accounting and the file's creation, while the writes run outside it, each in its own reserved
 * range. read() takes no lock, so keep() must have finished with a slot before it is read.
 */
#include "export/held_pieces.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "text/quoted.h"

namespace tarvek::exporting {

HeldPieces::HeldPieces(std::filesystem::path folder, std::size_t memory_bound)
    : folder_(std::move(folder)), memory_bound_(memory_bound) {}

HeldPieces::~HeldPieces() {
  if (fd_ >= 0) ::close(fd_);
}

void HeldPieces::open_file() {
  // Unnamed, so nothing is left in the work folder however the save ends;
  // a file system without O_TMPFILE gets a named one, unlinked at once.
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT)) {
    std::string name = (folder_ / ".pieces.XXXXXX").string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0)
    throw std::runtime_error("cannot keep the deflated pieces in " + text::quoted(folder_) + ": " +
                             std::strerror(errno));
}

void HeldPieces::keep(DeflatedPiece&& piece, HeldPiece& slot) {
  slot.crc = piece.crc;
  slot.size = piece.size;
  slot.length = piece.bytes.size();
  std::uint64_t at = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The total only grows: with a bound of 100 and 80 held, a piece of 30 is filed, yet a later
    // one of 20 still stays in memory.
    if (in_memory_ + slot.length <= memory_bound_) {
      in_memory_ += slot.length;
      slot.bytes = std::move(piece.bytes);
      return;
    }
    if (fd_ < 0) open_file();
    // Reserving the range under the lock lets pwrite, which takes an explicit offset, run in
    // parallel without overlaps.
    at = end_;
    end_ += slot.length;
  }
  const char* bytes = piece.bytes.data();
  std::size_t done = 0;
  while (done < slot.length) {
    const ssize_t n = ::pwrite(fd_, bytes + done, slot.length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error("cannot keep the deflated pieces in " + text::quoted(folder_) + ": " +
                               std::strerror(n < 0 ? errno : ENOSPC));
    done += static_cast<std::size_t>(n);
  }
  // Set only once every byte is written, because read() picks file or memory by it.
  slot.filed_at = at;
  piece.bytes = {};
}

bool HeldPieces::read(const HeldPiece& piece, std::size_t offset, char* out, std::size_t n) const {
  if (!piece.filed_at) {
    std::memcpy(out, piece.bytes.data() + offset, n);
    return true;
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(*piece.filed_at + offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of file leaves errno unset, but callers rely on it after false.
      if (got == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tarvek::exporting
