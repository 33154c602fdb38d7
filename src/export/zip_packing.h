// Zip packing: the entries of an archive made in memory, each written into the work folder and
// deflated in pieces, spread over the calling thread and a few helpers, then packed by libzip
// without compressing again. Used by save_zip_archive. Guarantees: every entry in the archive holds
// exactly the bytes its maker gave, and so does its file in the work folder; any failure throws
// once every helper has stopped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/zip_archive.h"

namespace tarvek::exporting {

// Deflate's quickest level: the lattice table of a fine run is tens of
// megabytes of text, and level 1 packs it about 7 % larger than the default
// level 6 in a fifth of the time (33 MB at N = 1000: 13.1 MB against 12.2 MB).
inline constexpr int zip_deflate_level = 1;

// The bytes of a zip archive holding `entries` (checked by the caller) at its
// root, each compressed with Deflate. Each entry's file is written into
// `work_folder`, which must exist. `helpers` threads join the calling one
// (0: all on the calling thread). Throws std::runtime_error naming the entry
// or the step that failed.
std::string pack_entries(const std::vector<ZipEntry>& entries, const std::filesystem::path& work_folder,
                         int helpers);

}  // namespace tarvek::exporting
