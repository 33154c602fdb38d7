// Saving a figure: one call that picks the format from the file name and writes it safely.
// Used by the export commands and the toolbar's save dialog.
// Guarantees: a failure, running out of memory included, throws SaveError naming the file and the
// reason, and leaves no partly written file under any target name (files are written under temporary
// names, then renamed).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "figure/figure.h"

namespace tarvek::figure {

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `figure` at its own size (inches at its dpi) in the format of the
// path's extension: png, eps, jpeg or jpg, pdf, pgf, ps, raw or rgba, svg,
// tif or tiff, in any case. A path without an extension gets ".png". An
// unknown extension throws SaveError listing the supported ones and writes nothing.
// Returns the files written: the target first, then its companions (the
// images a PGF file includes).
std::vector<std::filesystem::path> save(const Figure& figure, const std::filesystem::path& path);

// The file that save() writes for `path`: `path` itself, or with ".png" added.
std::filesystem::path save_target(const std::filesystem::path& path);

}  // namespace tarvek::figure
