// Manifest: a CSV file with one analysis per row, read with libcsv. Used by
// the manifest run. Columns are named like the options (P, Q, N, AUC, F1,
// H1, title, data, out, scores, score); an empty or missing cell takes the
// command line's value; a score cell may name several columns to compare.
// Guarantees: a row that cannot become an analysis carries its own message
// and never stops the rows after it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace tarvek::batch {

// The file as a whole cannot serve: it cannot be read, is not CSV, or its
// header names an unknown or repeated column.
class ManifestError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ManifestRow {
  int row = 0;  // 1 for the first row after the header
  AnalysisRequest analysis;
  OutputRequest output;
  std::string error;  // not empty: the row cannot be run, for this reason
};

// Reads `file`. A relative data path is taken from the manifest's folder, a
// relative out folder from the command line's --out. Rows that would write
// into the folder or archive of an earlier row fail with a message.
std::vector<ManifestRow> read_manifest(const std::filesystem::path& file, const BatchOptions& defaults);

// The rows of CSV `text` as cells (exposed for tests). Throws ManifestError
// on a CSV syntax fault, naming `source`.
std::vector<std::vector<std::string>> parse_csv(const std::string& text, const std::string& source);

}  // namespace tarvek::batch
