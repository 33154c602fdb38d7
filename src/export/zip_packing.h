// Zip packing: the entries of an archive made, deflated in pieces and packed by libzip straight into
// the archive's file, on the calling thread and a few helpers. Used by save_zip_archive.
// Guarantees: each entry in the archive holds exactly the bytes its writer gave; memory stays
// bounded by a few pieces per thread and held_memory_bound of deflated bytes whatever an entry's
// size (the rest wait in an unnamed file of the work folder); any failure throws once every
// helper has stopped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "export/zip_archive.h"
#include "files/atomic_file.h"

namespace tarvek::exporting {

// Deflate's quickest level, as the pieces are deflated; libzip uses it for
// an empty entry, which it keeps to itself.
inline constexpr int zip_deflate_level = 1;

// The deflated bytes kept in memory until libzip copies them into the
// archive; more wait in a file. The window's largest archive (the lattice
// table of N = 1000 deflates to 12.4 MB) stays in memory.
inline constexpr std::size_t held_memory_bound = std::size_t{32} << 20;

// Writes a zip archive holding `entries` (checked by the caller, at least
// one) at its root, each compressed with Deflate, into `file`, which the
// caller commits. The entries are recorded with the mode a plain file gets in
// `work_folder` (which must exist). `helpers` threads join the calling one
// (0: all on the calling thread). Throws std::runtime_error naming the entry
// or the step that failed, files::FileError when `file` cannot be written.
void pack_entries(const std::vector<ZipEntry>& entries, const std::filesystem::path& work_folder,
                  files::AtomicFile& file, int helpers);

}  // namespace tarvek::exporting
