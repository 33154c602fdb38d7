#include "figure/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "figure/export_formats.h"

namespace tarvek::figure {

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

[[noreturn]] void fail(const fs::path& target, const std::string& reason) {
  throw SaveError("Cannot save the figure to " + quoted(target) + ": " + reason);
}

std::string os_reason(int err) { return std::strerror(err); }

// Plain strings: moving them cannot throw, so a written file is always recorded.
struct Staged {
  std::string temp;
  std::string final_path;
};

void remove_all(const std::vector<Staged>& staged) {
  for (const Staged& s : staged) ::unlink(s.temp.c_str());
}

// Writes `bytes` under a fresh temporary name in the folder of `final_path`.
// Returns 0 and the names, or the errno of the step that failed (and no file).
// Everything that allocates happens before the file exists; from there on
// only system calls run until the names move into `out`.
int stage(const OutputFile& file, Staged& out) {
  fs::path folder = file.path.parent_path();
  if (folder.empty()) folder = ".";
  std::string name = (folder / ("." + file.path.filename().string() + ".XXXXXX")).string();
  std::string final_path = file.path.string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  // mkstemp makes owner-only files; give the file the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return err;
  }
  const char* data = file.bytes.data();
  std::size_t left = file.bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(name.c_str());
      return err;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const int err = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return err;
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(name.c_str());
    return err;
  }
  out.temp = std::move(name);
  out.final_path = std::move(final_path);
  return 0;
}

}  // namespace

fs::path save_target(const fs::path& path) {
  if (!path.has_extension()) {
    fs::path with = path;
    with += ".png";
    return with;
  }
  return path;
}

namespace {

void save_files(const Figure& figure, const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") fail(path, "no file name given");
  const fs::path target = save_target(path);
  const std::string dotted = target.extension().string();
  const std::string ext = dotted.empty() ? std::string() : dotted.substr(1);
  const ExportFormat* format = find_export_format(ext);
  if (format == nullptr)
    fail(target, "unknown format \"." + ext + "\"; supported formats: " + supported_extensions());

  std::vector<OutputFile> files;
  try {
    files = format->write(figure, target);
  } catch (const std::bad_alloc&) {
    fail(target, "not enough memory");
  } catch (const std::exception& e) {
    fail(target, e.what());
  }

  std::vector<Staged> staged;
  staged.reserve(files.size());  // so that recording a written file cannot throw
  for (const OutputFile& file : files) {
    Staged s;
    int err = 0;
    try {
      err = stage(file, s);
    } catch (...) {
      remove_all(staged);
      throw;
    }
    if (err != 0) {
      remove_all(staged);
      fail(file.path, os_reason(err));
    }
    staged.push_back(std::move(s));
  }
  // The target comes first in `files`; rename it last so that it never
  // names a file whose companions are missing.
  for (std::size_t k = staged.size(); k-- > 0;) {
    if (::rename(staged[k].temp.c_str(), staged[k].final_path.c_str()) != 0) {
      const int err = errno;
      for (std::size_t j = 0; j <= k; ++j) ::unlink(staged[j].temp.c_str());
      // Companions already in place would only be orphans of a failed save.
      for (std::size_t j = k + 1; j < staged.size(); ++j) ::unlink(staged[j].final_path.c_str());
      fail(staged[k].final_path, os_reason(err));
    }
  }
}

}  // namespace

void save(const Figure& figure, const fs::path& path) {
  try {
    save_files(figure, path);
  } catch (const std::bad_alloc&) {
    // Every file of the save is gone by now; only the message is left to make.
    fail(path, "not enough memory");
  }
}

}  // namespace tarvek::figure
