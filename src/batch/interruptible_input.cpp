#include "batch/interruptible_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "batch/interrupt.h"

namespace tarvek::batch {

namespace {

constexpr std::size_t buffer_bytes = std::size_t{1} << 16;

// True once `fd` has data or its end; false when a signal came first.
bool wait_readable(int fd) {
  for (;;) {
    if (interrupt_signal() != 0) return false;
    pollfd waits[2] = {{fd, POLLIN, 0}, {interrupt_wake_fd(), POLLIN, 0}};
    const int n = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
    if (n < 0 && errno != EINTR) return true;  // let the read itself tell the error
    if (n > 0 && waits[0].revents != 0 && interrupt_signal() == 0) return true;
  }
}

}  // namespace

InterruptibleBuf::InterruptibleBuf(int fd, bool owned) : fd_(fd), owned_(owned), buffer_(buffer_bytes) {
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

InterruptibleBuf::~InterruptibleBuf() {
  if (owned_) ::close(fd_);
}

std::size_t InterruptibleBuf::read_some(char* to, std::size_t most) {
  for (;;) {
    if (!wait_readable(fd_)) return 0;
    const ssize_t n = ::read(fd_, to, most);
    if (n >= 0) return static_cast<std::size_t>(n);
    // EINTR: the signal is looked at by the wait; EAGAIN: a descriptor
    // opened without waiting that had nothing after all.
    if (errno != EINTR && errno != EAGAIN) throw std::system_error(errno, std::generic_category(), "read");
  }
}

InterruptibleBuf::int_type InterruptibleBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t n = read_some(buffer_.data(), buffer_.size());
  setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
  return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

// A large read goes straight into the caller's memory, as a file stream's does.
std::streamsize InterruptibleBuf::xsgetn(char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (gptr() < egptr()) {
      const std::streamsize take = std::min<std::streamsize>(n - done, egptr() - gptr());
      std::memcpy(s + done, gptr(), static_cast<std::size_t>(take));
      gbump(static_cast<int>(take));
      done += take;
      continue;
    }
    const auto left = static_cast<std::size_t>(n - done);
    if (left < buffer_.size()) {
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
      continue;
    }
    const std::size_t got = read_some(s + done, left);
    if (got == 0) break;
    done += static_cast<std::streamsize>(got);
  }
  return done;
}

InterruptibleFile::InterruptibleFile(const std::filesystem::path& path) : std::istream(nullptr) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setstate(std::ios::failbit);
    return;
  }
  buf_ = std::make_unique<InterruptibleBuf>(fd, true);
  rdbuf(buf_.get());
}

}  // namespace tarvek::batch
