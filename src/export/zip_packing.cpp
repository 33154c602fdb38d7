#include "export/zip_packing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "export/deflate_pieces.h"
#include "export/task_pool.h"

namespace tarvek::exporting {

namespace {

namespace fs = std::filesystem;

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// Bits 1 and 2 of an entry's flags: "fast" Deflate, as level 1 is recorded.
constexpr zip_uint16_t fast_deflate_flags = 2 << 1;
constexpr zip_uint16_t deflate_flags_mask = 3 << 1;

struct MadeEntry {
  std::string bytes;  // given back once deflated and written
  std::size_t size = 0;
  std::vector<DeflatedPiece> pieces;
  std::uint32_t crc = 0;
  zip_uint64_t compressed_size = 0;
};

// The mode a plain create gives a file in `folder` under the current umask,
// as the archive records it: learnt from an empty file made and removed
// again, since reading the umask means setting it, which races with other
// threads.
mode_t plain_file_mode(const fs::path& folder, const std::string& name) {
  const fs::path file = folder / name;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot write " + in_quotes(file.string()) + ": " + std::strerror(errno));
  struct stat st {};
  const int rc = ::fstat(fd, &st);
  const int err = errno;
  ::close(fd);
  ::unlink(file.c_str());
  if (rc != 0) throw std::runtime_error("cannot read " + in_quotes(file.string()) + ": " + std::strerror(err));
  return st.st_mode;
}

// Runs `step` for the entry `name`; its failure names the entry.
template <typename Step>
void for_entry(const std::string& name, Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(in_quotes(name) + ": not enough memory");
  } catch (const std::exception& e) {
    throw std::runtime_error(in_quotes(name) + ": " + e.what());
  }
}

// Every entry made, then its pieces deflated, on the calling thread and the
// helpers.
std::vector<MadeEntry> make_entries(const std::vector<ZipEntry>& entries, int helpers) {
  std::vector<MadeEntry> made(entries.size());
  run_tasks(static_cast<int>(entries.size()), helpers, [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    for_entry(entries[k].name, [&] { made[k].bytes = entries[k].make(); });
  });

  struct Task {
    std::size_t entry, piece;
  };
  std::vector<Task> tasks;
  for (std::size_t e = 0; e < made.size(); ++e) {
    const std::size_t count = deflate_piece_count(made[e].bytes.size());
    made[e].pieces.resize(count);
    for (std::size_t p = 0; p < count; ++p) tasks.push_back({e, p});
  }
  run_tasks(static_cast<int>(tasks.size()), helpers, [&](int i) {
    const Task& t = tasks[static_cast<std::size_t>(i)];
    MadeEntry& m = made[t.entry];
    for_entry(entries[t.entry].name, [&] { m.pieces[t.piece] = deflate_piece(m.bytes, t.piece, zip_deflate_level); });
  });
  for (MadeEntry& m : made) {
    m.size = m.bytes.size();
    std::string().swap(m.bytes);
    m.crc = joined_crc(m.pieces);
    for (const DeflatedPiece& p : m.pieces) m.compressed_size += p.bytes.size();
  }
  return made;
}

// A libzip source of an entry deflated already: its stat names Deflate, so
// libzip copies the bytes instead of compressing them again.
class DeflatedSource {
 public:
  DeflatedSource(const MadeEntry& entry, std::time_t mtime, mode_t mode) : entry_(entry), mtime_(mtime), mode_(mode) {
    zip_error_init(&error_);
  }
  ~DeflatedSource() { zip_error_fini(&error_); }
  DeflatedSource(const DeflatedSource&) = delete;
  DeflatedSource& operator=(const DeflatedSource&) = delete;

  static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<DeflatedSource*>(self)->handle(data, len, cmd);
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        piece_ = 0;
        offset_ = 0;
        return 0;
      case ZIP_SOURCE_READ: return read(static_cast<char*>(data), len);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (st == nullptr) return -1;
        st->size = entry_.size;
        st->comp_size = entry_.compressed_size;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = entry_.crc;
        st->mtime = mtime_;
        st->encryption_method = ZIP_EM_NONE;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME |
                     ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(*st);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &error_);
        if (a == nullptr) return -1;
        a->host_system = ZIP_OPSYS_UNIX;
        a->external_file_attributes = static_cast<zip_uint32_t>(mode_) << 16;
        a->general_purpose_bit_flags = fast_deflate_flags;
        a->general_purpose_bit_mask = deflate_flags_mask;
        a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES |
                    ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        return sizeof(*a);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE: return 0;  // owned by pack_entries
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES) |
               ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t read(char* out, zip_uint64_t len) {
    zip_uint64_t done = 0;
    while (done < len && piece_ < entry_.pieces.size()) {
      const std::string& bytes = entry_.pieces[piece_].bytes;
      const std::size_t n = std::min<std::size_t>(bytes.size() - offset_, len - done);
      std::memcpy(out + done, bytes.data() + offset_, n);
      done += n;
      offset_ += n;
      if (offset_ == bytes.size()) {
        ++piece_;
        offset_ = 0;
      }
    }
    return static_cast<zip_int64_t>(done);
  }

  const MadeEntry& entry_;
  const std::time_t mtime_;
  const mode_t mode_;
  zip_error_t error_;
  std::size_t piece_ = 0, offset_ = 0;
};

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

void add_entry(zip_t* archive, const std::string& name, const MadeEntry& entry, DeflatedSource& deflated) {
  ZipErrorText error;
  // An empty entry is stored as libzip stores it, having nothing to deflate.
  SourcePtr source(entry.size == 0 ? zip_source_buffer_create(nullptr, 0, 0, &error.error)
                                       : zip_source_function_create(DeflatedSource::callback, &deflated, &error.error));
  if (!source) pack_fail("cannot add " + in_quotes(name), &error.error);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  if (index < 0) pack_fail("cannot add " + in_quotes(name), zip_get_error(archive));
  source.release();  // the archive owns it now
  if (entry.size == 0 &&
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, zip_deflate_level) != 0)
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

}  // namespace

std::string pack_entries(const std::vector<ZipEntry>& entries, const fs::path& work_folder, int helpers) {
  const mode_t mode = entries.empty() ? 0 : plain_file_mode(work_folder, entries.front().name);
  const std::vector<MadeEntry> made = make_entries(entries, helpers);
  const std::time_t now = std::time(nullptr);
  std::vector<std::unique_ptr<DeflatedSource>> sources;
  for (const MadeEntry& m : made) sources.push_back(std::make_unique<DeflatedSource>(m, now, mode));

  // Packed in memory so that the archive reaches the disk through one atomic write.
  ZipErrorText error;
  SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error.error));
  if (!buffer) pack_fail("cannot start the archive", &error.error);
  ZipPtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error.error));
  if (!archive) pack_fail("cannot start the archive", &error.error);
  zip_source_keep(buffer.get());  // the archive frees its source when it goes; the bytes must stay
  for (std::size_t i = 0; i < entries.size(); ++i) add_entry(archive.get(), entries[i].name, made[i], *sources[i]);
  if (zip_close(archive.get()) != 0) pack_fail("cannot pack the archive", zip_get_error(archive.get()));
  archive.release();  // closed and freed by zip_close
  return read_all(buffer.get());
}

}  // namespace tarvek::exporting
