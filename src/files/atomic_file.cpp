#include "files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <utility>

#include "text/utf8.h"

namespace tarvek::files {

namespace {

namespace fs = std::filesystem;

// Keeps the temporary name within the usual 255-byte limit of a file name.
constexpr std::size_t max_name_part = 200;
constexpr int max_attempts = 100;
// Like the kernel's limit on the links of one lookup.
constexpr int max_links = 40;

// The target's name, cut at a character boundary so a file system that insists on UTF-8 names
// still accepts the temporary one.
std::string name_part(const fs::path& target) {
  std::string name = target.filename().string();
  if (name.size() <= max_name_part) return name;
  name.resize(text::character_start(name, max_name_part));
  return name;
}

// Six characters that make the temporary name unlikely to be taken.
std::string random_suffix() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 bits{std::random_device{}() ^ std::hash<std::thread::id>{}(std::this_thread::get_id())};
  std::string suffix(6, ' ');
  for (char& c : suffix) c = letters[bits() % (sizeof letters - 1)];
  return suffix;
}

// Where a target that does not exist yet would be made: a link that leads
// nowhere is followed by hand, as the kernel would follow it to create the file.
fs::path where_made(const fs::path& target) {
  fs::path p = target;
  for (int i = 0; i < max_links; ++i) {
    struct stat info {};
    if (::lstat(p.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return p;
    std::error_code ec;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

// A regular file reached through links: the file itself, so the rename
// replaces it and not the link.
fs::path followed(const fs::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
  char real[PATH_MAX];
  if (::realpath(target.c_str(), real) == nullptr) throw FileError(target, std::strerror(errno));
  return real;
}

// While a reader that has gone would send SIGPIPE, which ends a program (the
// window) by default: the signal is held, and taken away once the write
// failed with EPIPE, unless it was already waiting before.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalHeld() {
    if (!was_pending_) {
      const timespec none{};
      while (::sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_, old_;
  bool was_pending_ = false;
};

}  // namespace

FileError::FileError(fs::path path, std::string reason)
    : std::runtime_error("Cannot write \"" + path.string() + "\": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace detail {

std::string temporary_name(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  return (folder / ("." + name_part(target) + ".")).string() + random_suffix();
}

}  // namespace detail

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  const fs::path name = target_.filename();
  if (name.empty() || name == "." || name == "..") throw FileError(target_, "no file name given");
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
      open_in_place();
      return;
    }
    if (S_ISDIR(info.st_mode)) throw FileError(target_, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) throw FileError(target_, "it is neither a regular file, a character device nor a FIFO");
    destination_ = followed(target_);
  } else if (errno == ENOENT) {
    destination_ = where_made(target_);
  } else {
    throw FileError(target_, std::strerror(errno));
  }
  // Created with 0666 so the kernel applies the umask (and a folder's default ACL) as for any
  // new file; reading the umask would mean setting it, which races with other threads.
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    std::string temp = detail::temporary_name(destination_);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw FileError(target_, std::strerror(errno));
    fd_ = fd;
    temp_ = std::move(temp);  // no allocation: nothing can throw between the open and here
    stage_ = Stage::writing;
    return;
  }
  throw FileError(target_, std::strerror(EEXIST));
}

// Opened without waiting: a FIFO that no process reads would hold the
// program forever, so it is refused instead.
void AtomicFile::open_in_place() {
  destination_ = target_;
  const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO) throw FileError(target_, "it is a FIFO that no process reads");
  if (fd < 0) throw FileError(target_, std::strerror(errno));
  // Once open, a reader slower than the writer is waited for.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    throw FileError(target_, std::strerror(err));
  }
  fd_ = fd;
  in_place_ = true;
  stage_ = Stage::writing;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      destination_(std::move(other.destination_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      stage_(std::exchange(other.stage_, Stage::done)),
      in_place_(other.in_place_) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
  if (stage_ == Stage::done) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!in_place_) ::unlink(temp_.c_str());
  stage_ = Stage::done;
}

void AtomicFile::fail(int error_number) {
  discard();
  throw FileError(target_, std::strerror(error_number));
}

void AtomicFile::write(std::string_view bytes) {
  if (stage_ != Stage::writing) throw std::logic_error("AtomicFile::write after finish or failure");
  if (!in_place_) return write_all(bytes);
  const PipeSignalHeld held;
  write_all(bytes);
}

void AtomicFile::write_all(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::write_at(std::uint64_t offset, std::string_view bytes) {
  if (stage_ != Stage::writing) throw std::logic_error("AtomicFile::write_at after finish or failure");
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, data, left, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

void AtomicFile::finish() {
  if (stage_ != Stage::writing) throw std::logic_error("AtomicFile::finish twice or after failure");
  // Some file systems cannot sync (EINVAL); a full or failing disk shows here at the latest.
  // A device or FIFO has no disk behind it to wait for.
  if (!in_place_ && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail(errno);
  stage_ = Stage::finished;
}

void AtomicFile::commit() {
  if (stage_ == Stage::writing) finish();
  if (stage_ != Stage::finished) throw std::logic_error("AtomicFile::commit after failure");
  if (!in_place_ && ::rename(temp_.c_str(), destination_.c_str()) != 0) fail(errno);
  stage_ = Stage::done;
}

void write_file(const fs::path& target, std::string_view bytes) {
  AtomicFile file(target);
  file.write(bytes);
  file.commit();
}

}  // namespace tarvek::files
