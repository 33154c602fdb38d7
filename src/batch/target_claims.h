// Target claims: the files a run reads and the folders and files it writes,
// compared after resolving them, so that no output replaces an input, no row
// another row's files, nor the summary a row's file. Used by the manifest
// reader, the manifest run, the merge and each analysis's outputs. Guarantees:
// every spelling of one place ("o/a", "o/a/", "o/./a", "x/../o/a", a symbolic
// link to it, even one whose target does not exist yet) resolves to the same target.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/manifest.h"

namespace tarvek::batch {

// `folder` as an absolute path with every symbolic link followed, "." and
// ".." taken away and no trailing separator; parts that do not exist yet are
// kept as written.
std::filesystem::path resolved_folder(const std::filesystem::path& folder);

// A file as its writer sees it: resolved like a folder, its own name too
// when it is a link (a write follows the link to what it names).
std::filesystem::path resolved_file(const std::filesystem::path& file);

// Resolved files, each with what it is ("the manifest", "the data file of row 3").
using Claims = std::map<std::filesystem::path, std::string>;

// The files an analysis reads (its data and scores files; standard input is
// none), as the data or scores file `of` ("", or " of row 3").
void claim_analysis_inputs(Claims& claims, const AnalysisRequest& analysis, const std::string& of = "");

// What a manifest run reads: the manifest and every row's data and scores files.
Claims manifest_inputs(const std::vector<ManifestRow>& rows, const std::filesystem::path& manifest);

// Why `files` (each with what it is) cannot all be written: two are one file,
// or one is in `inputs`; nothing when they can.
std::optional<std::string> files_conflict(const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                                          const Claims& inputs);

// Fails each row (error set) whose out folder, archive or points file an
// earlier row already holds (the first row keeps its target), or whose files
// would replace a file the run reads; hands every row the run's inputs.
void claim_row_targets(std::vector<ManifestRow>& rows, const std::filesystem::path& manifest);

// Why the summary cannot go to `summary`: it would replace the manifest, a
// file a row reads, a table file or the archive of a row that runs, or a
// file in `written` (the files the rows wrote); nothing when it may.
std::optional<std::string> summary_conflict(const std::filesystem::path& summary,
                                            const std::vector<ManifestRow>& rows,
                                            const std::filesystem::path& manifest,
                                            const std::vector<std::string>& written = {});

}  // namespace tarvek::batch
