// Zip archive: several entries packed with Deflate at an archive's root, the save guarded by a
// hidden work folder beside the archive that is made first and removed last. Used by "Save all
// (.zip)" and the command-line program. Guarantees: the archive appears whole or not at all; a
// failure removes the work folder and throws ZipError saying what failed; an existing work folder
// is never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::exporting {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Receives an entry's bytes, in pieces of any size, in order.
using ByteSink = std::function<void(std::string_view bytes)>;

struct ZipEntry {
  std::string name;  // file name of the entry at the archive's root: no folder part
  // Hands the entry's bytes to the sink; throws on failure. Entries are
  // written side by side on several threads, so a writer must not touch
  // another's data.
  std::function<void(const ByteSink& sink)> write;
};

struct ZipLayout {
  std::filesystem::path work_folder;
  std::filesystem::path archive;
};

// The base name is the chosen file name without its last four characters,
// or the whole name when it has four characters or fewer. The work folder is
// the chosen folder / ("." + base), the archive the chosen folder / (base +
// ".zip"): "/home/user/results.zip" and "/home/user/results.tar" both give
// "/home/user/.results" and "/home/user/results.zip"; "ab" gives ".ab" and
// "ab.zip". Throws ZipError when `chosen` names no file.
ZipLayout zip_layout(const std::filesystem::path& chosen);

// How the work folder is named. `beside`: as the window names it
// (zip_layout's work folder), so that a folder of that name left behind stops
// the save. `unique`: that name with a unique ending (".results.Ab12Cd",
// made by mkdtemp), for a program that may run beside another or be killed
// and must never find its name taken.
enum class WorkFolderName { beside, unique };

// Creates the work folder of `chosen` (and any missing folders above it),
// packs the entries into the archive, each compressed with Deflate, writes
// the archive atomically (replacing an earlier file of that name only when
// complete) and removes the work folder. Returns the archive's path. The
// entries are written and deflated on the calling thread and `helpers`
// helper threads (the caller's thread budget less one; 0 or less: the
// calling thread alone). Their deflated bytes wait in memory up to
// held_memory_bound (zip_packing.h), past it in an unnamed file of the work
// folder, until they are copied into the archive.
//
// Throws ZipError, having written nothing, when the work folder already
// exists; and, having removed the work folder, the folders it created and any
// partial archive, when an entry, the packing or the archive's write fails.
// Throws std::invalid_argument for no entries at all, and for entry names
// that are empty, repeated or hold a folder part.
std::filesystem::path save_zip_archive(const std::filesystem::path& chosen,
                                       const std::vector<ZipEntry>& entries,
                                       WorkFolderName naming = WorkFolderName::beside, int helpers = 0);

}  // namespace tarvek::exporting
