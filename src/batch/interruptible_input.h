// Interruptible input: files and standard input read so that SIGINT or
// SIGTERM ends a wait for a writer or for data. Used by main.cpp (standard
// input), the manifest and the scores files. Guarantees: no open or read
// waits past a signal (interrupt.h); the stream then ends early, and the
// reader asks interrupt_signal() before it judges what it read.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

namespace tarvek::batch {

// Reads a descriptor, waiting for it beside the interrupt's wake pipe. A read
// error makes the stream bad; a signal ends it as end of file would.
class InterruptibleBuf : public std::streambuf {
 public:
  // `owned`: the descriptor is closed with the buffer.
  InterruptibleBuf(int fd, bool owned);
  ~InterruptibleBuf() override;
  InterruptibleBuf(const InterruptibleBuf&) = delete;
  InterruptibleBuf& operator=(const InterruptibleBuf&) = delete;

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;

 private:
  // Bytes read into `to`: 0 at the end or after a signal; throws on an error
  // (the istream turns it into badbit).
  std::size_t read_some(char* to, std::size_t most);

  int fd_;
  bool owned_;
  std::vector<char> buffer_;
};

// A file opened for reading without waiting (a FIFO with no writer opens at
// once; the wait moves to the reads, where a signal ends it).
class InterruptibleFile : public std::istream {
 public:
  explicit InterruptibleFile(const std::filesystem::path& path);
  bool is_open() const { return buf_ != nullptr; }

 private:
  std::unique_ptr<InterruptibleBuf> buf_;
};

}  // namespace tarvek::batch
