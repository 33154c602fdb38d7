#include "export/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>

#include "files/atomic_file.h"
#include "files/source_date.h"

namespace tarvek::exporting {

namespace {

namespace fs = std::filesystem;

// Deflate's quickest level: the lattice table of a fine run is tens of
// megabytes of text, and level 1 packs it about 7 % larger than the default
// level 6 in a fifth of the time (33 MB at N = 1000: 13.1 MB against 12.2 MB).
constexpr zip_uint32_t deflate_level = 1;

std::string in_quotes(const fs::path& p) { return "\"" + p.string() + "\""; }

// Bytes of the text without its last four characters (UTF-8 code points),
// or npos when it has no more than four.
std::size_t cut_four_characters(std::string_view name) {
  std::size_t end = name.size();
  for (int cut = 0; cut < 4; ++cut) {
    if (end == 0) return std::string_view::npos;
    --end;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  }
  return end == 0 ? std::string_view::npos : end;
}

void check_entries(const std::vector<ZipEntry>& entries) {
  std::set<std::string> seen;
  for (const ZipEntry& e : entries) {
    if (e.name.empty() || e.name == "." || e.name == ".." ||
        e.name.find_first_of("/\\") != std::string::npos)
      throw std::invalid_argument("zip entry name \"" + e.name + "\" is not a plain file name");
    if (!seen.insert(e.name).second)
      throw std::invalid_argument("zip entry name \"" + e.name + "\" is given twice");
    if (!e.write) throw std::invalid_argument("zip entry \"" + e.name + "\" has no writer");
  }
}

// Folders made for the work folder, innermost last, so that a failed save
// can take away what it added.
struct MadeFolders {
  std::vector<fs::path> folders;

  void remove_empty() noexcept {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
  }
};

// Creates `folder` and the missing folders above it; an existing `folder`
// is reported by its own message and left alone.
MadeFolders make_work_folder(const fs::path& folder, const fs::path& archive, WorkFolderName naming) {
  MadeFolders made;
  std::vector<fs::path> missing;
  for (fs::path p = folder.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) break;
    missing.push_back(p);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      made.folders.push_back(*it);
    } else if (errno != EEXIST) {  // made meanwhile by someone else: theirs, never removed here
      const int err = errno;
      made.remove_empty();
      throw ZipError("Cannot save the archive " + in_quotes(archive) + ": cannot create the folder " +
                     in_quotes(*it) + ": " + std::strerror(err));
    }
  }
  if (naming == WorkFolderName::unique) {
    std::string name = folder.string() + ".XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {  // made 0700, as below
      const int err = errno;
      made.remove_empty();
      throw ZipError("Cannot save the archive " + in_quotes(archive) + ": cannot create its work folder " +
                     in_quotes(name) + ": " + std::strerror(err));
    }
    made.folders.push_back(name);
    return made;
  }
  // Only the command itself reads the work folder.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int err = errno;
    made.remove_empty();
    if (err == EEXIST)
      throw ZipError("Cannot save the archive " + in_quotes(archive) + ": its work folder " + in_quotes(folder) +
                     " already exists. Nothing was written and that folder was left as it is; remove "
                     "or rename it, or choose another name.");
    throw ZipError("Cannot save the archive " + in_quotes(archive) + ": cannot create its work folder " +
                   in_quotes(folder) + ": " + std::strerror(err));
  }
  made.folders.push_back(folder);
  return made;
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFreer {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using SourcePtr = std::unique_ptr<zip_source_t, SourceFreer>;

// A zip_error_t of our own, freed on every path.
struct ZipErrorText {
  zip_error_t error;
  ZipErrorText() { zip_error_init(&error); }
  ~ZipErrorText() { zip_error_fini(&error); }
  ZipErrorText(const ZipErrorText&) = delete;
  ZipErrorText& operator=(const ZipErrorText&) = delete;
};

[[noreturn]] void pack_fail(const std::string& what, zip_error_t* error) {
  throw std::runtime_error(what + ": " + zip_error_strerror(error));
}

void add_entry(zip_t* archive, const fs::path& folder, const std::string& name) {
  ZipErrorText error;
  SourcePtr file(zip_source_file_create((folder / name).c_str(), 0, 0, &error.error));
  if (!file) pack_fail("cannot read " + in_quotes(folder / name), &error.error);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), file.get(), ZIP_FL_ENC_UTF_8);
  if (index < 0) pack_fail("cannot add " + in_quotes(name), zip_get_error(archive));
  file.release();  // the archive owns it now
  // A source date replaces the time of writing, so equal inputs give equal archives.
  if (const auto date = files::source_date();
      date && zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), *date, 0) != 0)
    pack_fail("cannot date " + in_quotes(name), zip_get_error(archive));
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, deflate_level) != 0)
    pack_fail("cannot compress " + in_quotes(name), zip_get_error(archive));
}

std::string read_all(zip_source_t* source) {
  if (zip_source_open(source) != 0) pack_fail("cannot read the packed archive", zip_source_error(source));
  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) bytes.reserve(st.size);
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_source_read(source, chunk, sizeof chunk);
    if (n < 0) {
      const std::string reason = zip_error_strerror(zip_source_error(source));
      zip_source_close(source);
      throw std::runtime_error("cannot read the packed archive: " + reason);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  zip_source_close(source);
  return bytes;
}

// The archive of the entries' files in `folder`, packed in memory so that it
// reaches the disk through one atomic write.
std::string pack(const fs::path& folder, const std::vector<ZipEntry>& entries) {
  ZipErrorText error;
  SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error.error));
  if (!buffer) pack_fail("cannot start the archive", &error.error);
  ZipPtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error.error));
  if (!archive) pack_fail("cannot start the archive", &error.error);
  zip_source_keep(buffer.get());  // the archive frees its source when it goes; the bytes must stay
  for (const ZipEntry& e : entries) add_entry(archive.get(), folder, e.name);
  if (zip_close(archive.get()) != 0) pack_fail("cannot pack the archive", zip_get_error(archive.get()));
  archive.release();  // closed and freed by zip_close
  return read_all(buffer.get());
}

void write_entries(const fs::path& folder, const std::vector<ZipEntry>& entries) {
  for (const ZipEntry& e : entries) {
    const fs::path file = folder / e.name;
    e.write(file);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw std::runtime_error("no file " + in_quotes(file) + " was written");
  }
}

}  // namespace

ZipLayout zip_layout(const fs::path& chosen) {
  const std::string name = chosen.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw ZipError("Cannot save the archive " + in_quotes(chosen) + ": no file name given");
  const std::size_t cut = cut_four_characters(name);
  const std::string base = cut == std::string_view::npos ? name : name.substr(0, cut);
  const fs::path folder = chosen.parent_path();
  return {folder / ("." + base), folder / (base + ".zip")};
}

fs::path save_zip_archive(const fs::path& chosen, const std::vector<ZipEntry>& entries, WorkFolderName naming) {
  check_entries(entries);
  ZipLayout layout = zip_layout(chosen);
  MadeFolders made = make_work_folder(layout.work_folder, layout.archive, naming);
  layout.work_folder = made.folders.back();
  // Takes away what this call created; says whether the work folder went.
  auto discard = [&]() -> std::string {
    std::error_code ec;
    fs::remove_all(layout.work_folder, ec);
    made.folders.pop_back();  // the work folder itself
    made.remove_empty();
    if (ec) return "its work folder " + in_quotes(layout.work_folder) + " could not be removed: " + ec.message();
    return "its work folder " + in_quotes(layout.work_folder) + " has been removed.";
  };
  try {
    write_entries(layout.work_folder, entries);
    files::write_file(layout.archive, pack(layout.work_folder, entries));
  } catch (const std::exception& e) {
    const std::string status = discard();
    throw ZipError("Cannot save the archive " + in_quotes(layout.archive) + ": " + e.what() +
                   ". Nothing was saved; " + status);
  } catch (...) {
    discard();
    throw;
  }
  std::error_code ec;
  fs::remove_all(layout.work_folder, ec);
  if (ec)
    throw ZipError("The archive " + in_quotes(layout.archive) + " was saved, but its work folder " +
                   in_quotes(layout.work_folder) + " could not be removed: " + ec.message());
  return layout.archive;
}

}  // namespace tarvek::exporting
