// Zip archive: several files written into a hidden work folder beside the archive, packed with
// Deflate at the archive's root, and the work folder removed. Used by "Save all (.zip)" and the
// command-line program. Guarantees: the archive appears whole or not at all; a failure removes the
// work folder and throws ZipError saying what failed; an existing work folder is never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvek::exporting {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ZipEntry {
  std::string name;  // file name in the work folder and in the archive: no folder part
  // Writes the entry's one file at the path it is given; throws on failure.
  std::function<void(const std::filesystem::path& file)> write;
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
// has every entry write its file there in order, packs them into the
// archive, each compressed with Deflate, writes the archive atomically
// (replacing an earlier file of that name only when complete) and removes
// the work folder. Returns the archive's path.
//
// Throws ZipError, having written nothing, when the work folder already
// exists; and, having removed the work folder, the folders it created and any
// partial archive, when an entry, the packing or the archive's write fails.
// Throws std::invalid_argument for entry names that are empty, repeated or
// hold a folder part.
std::filesystem::path save_zip_archive(const std::filesystem::path& chosen,
                                       const std::vector<ZipEntry>& entries,
                                       WorkFolderName naming = WorkFolderName::beside);

}  // namespace tarvek::exporting
