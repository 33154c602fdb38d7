#include "files/atomic_file.h"

#include <fcntl.h>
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
  // Created with 0666 so the kernel applies the umask (and a folder's default ACL) as for any
  // new file; reading the umask would mean setting it, which races with other threads.
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    std::string temp = detail::temporary_name(target_);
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

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      stage_(std::exchange(other.stage_, Stage::done)) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
  if (stage_ == Stage::done) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  stage_ = Stage::done;
}

void AtomicFile::fail(int error_number) {
  discard();
  throw FileError(target_, std::strerror(error_number));
}

void AtomicFile::write(std::string_view bytes) {
  if (stage_ != Stage::writing) throw std::logic_error("AtomicFile::write after finish or failure");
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
  if (::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail(errno);
  stage_ = Stage::finished;
}

void AtomicFile::commit() {
  if (stage_ == Stage::writing) finish();
  if (stage_ != Stage::finished) throw std::logic_error("AtomicFile::commit after failure");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  stage_ = Stage::done;
}

void write_file(const fs::path& target, std::string_view bytes) {
  AtomicFile file(target);
  file.write(bytes);
  file.commit();
}

}  // namespace tarvek::files
