/*
 * Encodes a surface to PNG in memory, and only then touches the disk, so a failed encoding leaves
 * no file behind. write_png collects the bytes through append and passes them to write_whole_file;
 * failures end in fail, which throws.
 */
#include "png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarvek::tools {

namespace {

// Cairo reports just a write error when append fails; the flag lets write_png name lack of memory
// as the reason.
struct PngBytes {
  std::string bytes;
  bool out_of_memory = false;
};

// Called by cairo from C code: nothing may be thrown through it.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) noexcept {
  auto* out = static_cast<PngBytes*>(closure);
  try {
    out->bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    out->out_of_memory = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
  throw std::runtime_error("cannot write \"" + path.string() + "\": " + reason);
}

}  // namespace

void check_drawn(cairo_t* cr, const std::filesystem::path& path) {
  if (const cairo_status_t s = cairo_status(cr); s != CAIRO_STATUS_SUCCESS)
    fail(path, std::string("drawing failed: ") + cairo_status_to_string(s));
}

void write_png(cairo_surface_t* surface, const std::filesystem::path& path) {
  if (const cairo_status_t s = cairo_surface_status(surface); s != CAIRO_STATUS_SUCCESS)
    fail(path, cairo_status_to_string(s));
  cairo_surface_flush(surface);
  PngBytes png;
  const cairo_status_t s = cairo_surface_write_to_png_stream(surface, append, &png);
  if (png.out_of_memory) fail(path, "not enough memory");
  if (s != CAIRO_STATUS_SUCCESS) fail(path, cairo_status_to_string(s));
  write_whole_file(path, png.bytes);
}

void write_whole_file(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary name is in the target's own folder because rename cannot cross file systems.
  // mkstemp fills in the X's in place.
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(path, std::strerror(errno));
  // The mask can be read only by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp makes the file private to its owner; this gives it the usual mode, 0644 for a mask of
  // 022.
  int err = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  // A write may take only part of the bytes, so each pass goes on from done. An interrupted call
  // is retried.
  for (std::size_t done = 0; err == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0)
      err = EIO;
    else if (errno != EINTR)
      err = errno;
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  // The reason was kept in err because unlink may change errno.
  if (err != 0) {
    ::unlink(temp.c_str());
    fail(path, std::strerror(err));
  }
}

}  // namespace tarvek::tools
