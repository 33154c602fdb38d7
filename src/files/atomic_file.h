// Atomic file: a file written under a temporary name in its target's folder and renamed over the
// target only when complete. Used by the figure saves, the exports and every file tarvek-batch writes.
// Guarantees: a regular target is left as it was or replaced whole; a device or FIFO is written in
// place, a link followed, neither ever replaced; every failure throws FileError naming the target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvek::files {

class FileError : public std::runtime_error {
 public:
  // what(): Cannot write "<path>": <reason>
  FileError(std::filesystem::path path, std::string reason);

  const std::filesystem::path& path() const noexcept { return path_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

// One file on its way to `target`. What the target is decides how:
// - missing or a regular file: bytes go to a fresh temporary file beside it (same folder, so the
//   final rename never crosses file systems); commit() makes them the target. An object destroyed
//   before commit() removes its temporary file and leaves the target untouched.
// - a symbolic link: followed to what it names (a link that leads nowhere yet: to where it leads),
//   which is then written by these rules; the link itself stays.
// - a character device or a FIFO (/dev/null, a pipe a reader waits on): opened and written in place,
//   nothing renamed; a FIFO that no process reads is refused rather than waited for.
// - anything else (a folder, a block device, a socket): refused.
// After any failure the temporary file is already gone and the object accepts no further calls.
class AtomicFile {
 public:
  // Creates the temporary file, with the mode a plain create would give under the current umask.
  explicit AtomicFile(std::filesystem::path target);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  void write(std::string_view bytes);
  // Writes `bytes` at `offset` of the temporary file, wherever write() has
  // got to (for writers that go back to fill in a header).
  void write_at(std::uint64_t offset, std::string_view bytes);
  // Forces the bytes to the disk and closes the temporary file; only the rename is left.
  void finish();
  // finish() when not yet done, then renames the temporary file over the target.
  void commit();

  const std::filesystem::path& target() const noexcept { return target_; }
  // Where the bytes land: the target with its links followed.
  const std::filesystem::path& destination() const noexcept { return destination_; }
  // A device or FIFO written in place: there is nothing to rename, keep aside or put back.
  bool in_place() const noexcept { return in_place_; }

 private:
  enum class Stage { writing, finished, done };
  [[noreturn]] void fail(int error_number);
  void discard() noexcept;

  void open_in_place();
  void write_all(std::string_view bytes);

  std::filesystem::path target_;
  std::filesystem::path destination_;
  std::string temp_;  // a plain string: taking the name after the open must not allocate
  int fd_ = -1;
  Stage stage_ = Stage::done;
  bool in_place_ = false;
};

// Writes `bytes` as the whole new content of `target`, atomically as above.
void write_file(const std::filesystem::path& target, std::string_view bytes);

namespace detail {
// A hidden name beside `target` with six random characters, for a file of
// the writer's own; the caller makes it exclusively and tries again when taken.
std::string temporary_name(const std::filesystem::path& target);
}  // namespace detail

}  // namespace tarvek::files
