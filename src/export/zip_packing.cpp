#include "export/zip_packing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include "export/deflate_pieces.h"
#include "export/held_pieces.h"
#include "files/source_date.h"
#include "text/quoted.h"

namespace tarvek::exporting {

namespace {

namespace fs = std::filesystem;

// A mebibyte: priming and flushing cost under 1 % in size, and the lattice
// table of N = 1000 (33 MB) splits evenly between threads.
constexpr std::size_t piece_size = std::size_t{1} << 20;

// Bits 1 and 2 of an entry's flags: "fast" Deflate, as level 1 is recorded.
constexpr zip_uint16_t fast_deflate_flags = 2 << 1;
constexpr zip_uint16_t deflate_flags_mask = 3 << 1;

// The mode a plain create gives a file in `folder` under the current umask,
// as the archive records it: learnt from an empty file made and removed
// again, since reading the umask means setting it, which races with other
// threads.
mode_t plain_file_mode(const fs::path& folder, const std::string& name) {
  const fs::path file = folder / name;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot write " + text::quoted(file) + ": " + std::strerror(errno));
  struct stat st {};
  const int rc = ::fstat(fd, &st);
  const int err = errno;
  ::close(fd);
  ::unlink(file.c_str());
  if (rc != 0) throw std::runtime_error("cannot read " + text::quoted(file) + ": " + std::strerror(err));
  return st.st_mode;
}

// One entry's pieces in order; a deque keeps the earlier pieces in place
// while threads fill them and later ones are added.
struct PackedEntry {
  std::deque<HeldPiece> pieces;
  std::uint64_t size = 0, compressed_size = 0;
  std::uint32_t crc = 0;
};

// The memory of one piece: room for the window before it, then the piece.
struct Block {
  std::unique_ptr<char[]> memory;
  std::size_t before = 0;  // window bytes in use, just in front of the piece
  std::size_t size = 0;    // piece bytes

  char* piece() const { return memory.get() + deflate_window; }
  std::string_view window() const { return {piece() - before, before}; }
};

// Makes the entries on the calling thread and the helpers: a thread takes a
// waiting piece to deflate first, else the next entry to make. An entry's
// writer hands its bytes on piece by piece; while too many pieces wait, it
// deflates them itself, so memory stays bounded.
class Packer {
 public:
  Packer(const std::vector<ZipEntry>& entries, int helpers, HeldPieces& held)
      : entries_(entries), held_(held), packed_(entries.size()), threads_(1 + std::max(helpers, 0)),
        max_waiting_(static_cast<std::size_t>(threads_) + 2) {}

  std::vector<PackedEntry> run() {
    std::vector<std::thread> helpers;
    try {
      for (int h = 1; h < threads_; ++h) helpers.emplace_back([this] { work(); });
    } catch (...) {
      // No thread to be had: the caller and the threads that did start share the work.
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (failure_) std::rethrow_exception(failure_);
    for (PackedEntry& p : packed_) {
      p.crc = joined_crc(p.pieces);
      for (const HeldPiece& d : p.pieces) {
        p.size += d.size;
        p.compressed_size += d.length;
      }
    }
    return std::move(packed_);
  }

  // Called by an entry's writer, on the thread that makes the entry.
  void submit(std::size_t entry, Block&& block, bool last) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (failure_) throw Stopped();
    HeldPiece* slot = &packed_[entry].pieces.emplace_back();
    jobs_.push_back({entry, std::move(block), last, slot});
    cv_.notify_one();
    while (jobs_.size() > max_waiting_ && !failure_) deflate_one(lock);
  }

  Block take_block() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        Block b = std::move(spare_.back());
        spare_.pop_back();
        b.before = b.size = 0;
        return b;
      }
    }
    return Block{std::unique_ptr<char[]>(new char[deflate_window + piece_size]), 0, 0};
  }

 private:
  // Thrown into a writer once another thread has failed: it stops making.
  struct Stopped {};

  struct Job {
    std::size_t entry;
    Block block;
    bool last;
    HeldPiece* slot;
  };

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (failure_) return;
      if (!jobs_.empty()) {
        deflate_one(lock);
      } else if (next_entry_ < entries_.size()) {
        make_one(lock);
      } else if (busy_ == 0) {
        cv_.notify_all();
        return;
      } else {
        cv_.wait(lock);
      }
    }
  }

  // With the lock held on entry and on return; runs unlocked.
  void deflate_one(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      held_.keep(deflate_piece(job.block.window(), {job.block.piece(), job.block.size}, job.last), *job.slot);
    } catch (...) {
      failed = named_failure(job.entry);
    }
    lock.lock();
    --busy_;
    spare_.push_back(std::move(job.block));
    if (failed && !failure_) failure_ = failed;
    cv_.notify_all();
  }

  void make_one(std::unique_lock<std::mutex>& lock);

  std::exception_ptr named_failure(std::size_t entry) {
    const std::string& name = entries_[entry].name;
    try {
      throw;
    } catch (const Stopped&) {
      return nullptr;
    } catch (const std::bad_alloc&) {
      return std::make_exception_ptr(std::runtime_error(text::quoted(name) + ": not enough memory"));
    } catch (const std::exception& e) {
      return std::make_exception_ptr(std::runtime_error(text::quoted(name) + ": " + e.what()));
    } catch (...) {
      return std::current_exception();
    }
  }

  const std::vector<ZipEntry>& entries_;
  HeldPieces& held_;
  std::vector<PackedEntry> packed_;
  const int threads_;
  const std::size_t max_waiting_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::vector<Block> spare_;
  std::size_t next_entry_ = 0;
  int busy_ = 0;  // threads making an entry or deflating a piece
  std::exception_ptr failure_;
};

// An entry's bytes gathered into pieces; a full piece is handed on only when
// more bytes follow, so the last one is known to be last.
class PieceWriter {
 public:
  PieceWriter(Packer& packer, std::size_t entry) : packer_(packer), entry_(entry), block_(packer.take_block()) {}

  void add(std::string_view bytes) {
    while (!bytes.empty()) {
      if (block_.size == piece_size) {
        Block next = packer_.take_block();
        next.before = deflate_window;
        std::memcpy(next.piece() - deflate_window, block_.piece() + piece_size - deflate_window, deflate_window);
        packer_.submit(entry_, std::move(block_), false);
        block_ = std::move(next);
      }
      const std::size_t n = std::min(bytes.size(), piece_size - block_.size);
      std::memcpy(block_.piece() + block_.size, bytes.data(), n);
      block_.size += n;
      bytes.remove_prefix(n);
    }
  }

  void finish() { packer_.submit(entry_, std::move(block_), true); }

 private:
  Packer& packer_;
  const std::size_t entry_;
  Block block_;
};

void Packer::make_one(std::unique_lock<std::mutex>& lock) {
  const std::size_t entry = next_entry_++;
  ++busy_;
  lock.unlock();
  std::exception_ptr failed;
  try {
    PieceWriter writer(*this, entry);
    entries_[entry].write([&writer](std::string_view bytes) { writer.add(bytes); });
    writer.finish();
  } catch (...) {
    failed = named_failure(entry);
  }
  lock.lock();
  --busy_;
  if (failed && !failure_) failure_ = failed;
  cv_.notify_all();
}

// A libzip source of an entry deflated already: its stat names Deflate, so
// libzip copies the pieces instead of compressing them again.
class DeflatedSource {
 public:
  DeflatedSource(const PackedEntry& entry, const HeldPieces& held, std::time_t mtime, mode_t mode)
      : entry_(entry), held_(held), mtime_(mtime), mode_(mode) {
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
      const HeldPiece& piece = entry_.pieces[piece_];
      const std::size_t n = std::min<std::size_t>(piece.length - offset_, len - done);
      if (!held_.read(piece, offset_, out + done, n)) {
        zip_error_set(&error_, ZIP_ER_READ, errno);
        return -1;
      }
      done += n;
      offset_ += n;
      if (offset_ == piece.length) {
        ++piece_;
        offset_ = 0;
      }
    }
    return static_cast<zip_int64_t>(done);
  }

  const PackedEntry& entry_;
  const HeldPieces& held_;
  const std::time_t mtime_;
  const mode_t mode_;
  zip_error_t error_;
  std::size_t piece_ = 0, offset_ = 0;
};

// The archive's file as libzip's target: libzip writes in order and goes
// back only to fill in each entry's header, so its bytes go straight into
// the temporary file, never through memory of their own.
class FileTarget {
 public:
  explicit FileTarget(files::AtomicFile& file) : file_(file) { zip_error_init(&error_); }
  ~FileTarget() { zip_error_fini(&error_); }
  FileTarget(const FileTarget&) = delete;
  FileTarget& operator=(const FileTarget&) = delete;

  static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<FileTarget*>(self)->handle(data, len, cmd);
  }

  // The file's own error, once a write failed.
  const std::exception_ptr& failure() const { return failure_; }

 private:
  zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (st == nullptr) return -1;
        st->size = end_;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
      }
      // Opened with ZIP_TRUNCATE, the archive never reads its target.
      case ZIP_SOURCE_OPEN: return 0;
      case ZIP_SOURCE_READ: return 0;
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_SEEK: return 0;
      case ZIP_SOURCE_TELL: return 0;
      case ZIP_SOURCE_BEGIN_WRITE:
        position_ = end_ = 0;
        return 0;
      case ZIP_SOURCE_WRITE:
        try {
          file_.write_at(position_, {static_cast<const char*>(data), static_cast<std::size_t>(len)});
        } catch (const files::FileError& e) {
          failure_ = std::current_exception();
          zip_error_set(&error_, ZIP_ER_WRITE, 0);
          return -1;
        }
        position_ += len;
        end_ = std::max(end_, position_);
        return static_cast<zip_int64_t>(len);
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(position_, end_, data, len, &error_);
        if (to < 0) return -1;
        position_ = static_cast<zip_uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(position_);
      case ZIP_SOURCE_COMMIT_WRITE: return 0;   // the caller commits the file
      case ZIP_SOURCE_ROLLBACK_WRITE: return 0;  // an uncommitted file removes itself
      case ZIP_SOURCE_REMOVE: return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE: return 0;  // owned by pack_entries
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  files::AtomicFile& file_;
  zip_error_t error_;
  zip_uint64_t position_ = 0, end_ = 0;
  std::exception_ptr failure_;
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

void add_entry(zip_t* archive, const std::string& name, const PackedEntry& entry, DeflatedSource& deflated) {
  ZipErrorText error;
  // An empty entry is left to libzip, which has nothing to copy.
  SourcePtr source(entry.size == 0 ? zip_source_buffer_create(nullptr, 0, 0, &error.error)
                                   : zip_source_function_create(DeflatedSource::callback, &deflated, &error.error));
  if (!source) pack_fail("cannot add " + text::quoted(name), &error.error);
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  if (index < 0) pack_fail("cannot add " + text::quoted(name), zip_get_error(archive));
  source.release();  // the archive owns it now
  // A source date replaces the time of writing, so equal inputs give equal archives.
  if (const auto date = files::source_date();
      date && zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), *date, 0) != 0)
    pack_fail("cannot date " + text::quoted(name), zip_get_error(archive));
  if (entry.size == 0 &&
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, zip_deflate_level) != 0)
    pack_fail("cannot compress " + text::quoted(name), zip_get_error(archive));
}

}  // namespace

void pack_entries(const std::vector<ZipEntry>& entries, const fs::path& work_folder, files::AtomicFile& file,
                  int helpers) {
  if (entries.empty()) throw std::invalid_argument("a zip archive needs at least one entry");
  const mode_t mode = plain_file_mode(work_folder, entries.front().name);
  HeldPieces held(work_folder, held_memory_bound);
  const std::vector<PackedEntry> packed = Packer(entries, helpers, held).run();
  const std::time_t now = std::time(nullptr);
  std::vector<std::unique_ptr<DeflatedSource>> sources;
  for (const PackedEntry& p : packed) sources.push_back(std::make_unique<DeflatedSource>(p, held, now, mode));

  FileTarget target(file);
  ZipErrorText error;
  SourcePtr target_source(zip_source_function_create(FileTarget::callback, &target, &error.error));
  if (!target_source) pack_fail("cannot start the archive", &error.error);
  ZipPtr archive(zip_open_from_source(target_source.get(), ZIP_TRUNCATE, &error.error));
  if (!archive) pack_fail("cannot start the archive", &error.error);
  target_source.release();  // the archive owns it now
  for (std::size_t i = 0; i < entries.size(); ++i) add_entry(archive.get(), entries[i].name, packed[i], *sources[i]);
  if (zip_close(archive.get()) != 0) {
    if (target.failure()) std::rethrow_exception(target.failure());
    pack_fail("cannot pack the archive", zip_get_error(archive.get()));
  }
  archive.release();  // closed and freed by zip_close
}

}  // namespace tarvek::exporting
