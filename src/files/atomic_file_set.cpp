#include "files/atomic_file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace tarvek::files {

namespace {

constexpr int max_attempts = 100;

// An old target kept aside: a second hard link to it, or, on a file system
// without hard links, the file itself moved away.
struct Kept {
  std::string name;
  bool moved = false;
};

// Keeps the regular file at `target` (links already followed); nothing for
// a target that does not exist.
std::optional<Kept> keep_aside(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    Kept kept{detail::temporary_name(target)};
    if (::link(target.c_str(), kept.name.c_str()) == 0) return kept;
    if (errno == EEXIST) continue;
    if (::lstat(kept.name.c_str(), &info) == 0) continue;
    kept.moved = true;
    if (::rename(target.c_str(), kept.name.c_str()) == 0) return kept;
    throw FileError(target, std::strerror(errno));
  }
  throw FileError(target, std::strerror(EEXIST));
}

// Puts an old target back over whatever its name holds now.
void restore(const std::filesystem::path& target, const Kept& kept) noexcept {
  ::rename(kept.name.c_str(), target.c_str());
}

// Drops the copy of an old target that is no longer needed where it stands.
void release(const std::filesystem::path& target, const Kept& kept) noexcept {
  if (kept.moved)
    restore(target, kept);
  else
    ::unlink(kept.name.c_str());
}

}  // namespace

void commit_together(std::vector<AtomicFile>& files) {
  std::vector<std::optional<Kept>> kept;
  kept.reserve(files.size());
  std::size_t committed = 0;
  try {
    // A device or FIFO is written in place: nothing of it can be kept or put back.
    for (const AtomicFile& f : files) kept.push_back(f.in_place() ? std::nullopt : keep_aside(f.destination()));
    for (; committed < files.size(); ++committed) files[committed].commit();
  } catch (...) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const std::filesystem::path& target = files[k].destination();
      if (files[k].in_place()) continue;
      if (k < committed) {
        if (kept[k])
          restore(target, *kept[k]);
        else
          ::unlink(target.c_str());
      } else if (kept[k]) {
        release(target, *kept[k]);
      }
    }
    throw;
  }
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (kept[k]) ::unlink(kept[k]->name.c_str());
}

}  // namespace tarvek::files
