// Target claims: the folders and files the rows of one manifest run write,
// compared after resolving them, so that no row replaces another row's
// files, nor the summary a row's file or the manifest. Used by the manifest
// reader and the manifest run. Guarantees: every spelling of one place ("o/a",
// "o/a/", "o/./a", "x/../o/a", a symbolic link to it, even one whose target
// does not exist yet) resolves to the same target.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/manifest.h"

namespace tarvek::batch {

// `folder` as an absolute path with every symbolic link followed, "." and
// ".." taken away and no trailing separator; parts that do not exist yet are
// kept as written.
std::filesystem::path resolved_folder(const std::filesystem::path& folder);

// A file as its writer sees it: its folder resolved, its own name kept (an
// atomic write replaces a link of that name, not what the link names).
std::filesystem::path resolved_file(const std::filesystem::path& file);

// Fails each row (error set) whose out folder or archive an earlier row, or
// the manifest, already holds; the first row keeps its target.
void claim_row_targets(std::vector<ManifestRow>& rows, const std::filesystem::path& manifest);

// Why the summary cannot go to `summary`: it would replace the manifest, a
// table file or the archive of a row that runs, or a file in `written` (the
// files the rows wrote); nothing when it may.
std::optional<std::string> summary_conflict(const std::filesystem::path& summary,
                                            const std::vector<ManifestRow>& rows,
                                            const std::filesystem::path& manifest,
                                            const std::vector<std::string>& written = {});

}  // namespace tarvek::batch
