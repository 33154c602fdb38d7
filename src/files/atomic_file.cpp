#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tarvek::files {

namespace {

namespace fs = std::filesystem;

// Keeps the temporary name within the usual 255-byte limit of a file name.
constexpr std::size_t max_name_part = 200;

std::string temp_template(const fs::path& target) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string name = target.filename().string();
  if (name.size() > max_name_part) name.resize(max_name_part);
  return (folder / ("." + name + ".XXXXXX")).string();
}

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileError::FileError(fs::path path, std::string reason)
    : std::runtime_error("Cannot write \"" + path.string() + "\": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  const fs::path name = target_.filename();
  if (name.empty() || name == "." || name == "..") throw FileError(target_, "no file name given");
  std::string temp = temp_template(target_);
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) throw FileError(target_, std::strerror(errno));
  temp_ = std::move(temp);
  stage_ = Stage::writing;
  // mkostemp makes owner-only files.
  if (::fchmod(fd_, creation_mode()) != 0) fail(errno);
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
