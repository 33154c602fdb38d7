// Export formats: the one registry from a file extension to the backend that writes it.
// Used by save(); callers may list the extensions (for a save dialog, say).
// Guarantees: a writer only builds bytes in memory, so nothing touches the disk before all of a
// figure's files are complete; extensions match without regard to case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "figure/figure.h"

namespace tarvek::figure {

struct OutputFile {
  std::filesystem::path path;
  std::string bytes;
};

// The files for `figure` saved as `target` (the target first, then any files beside it).
using ExportWriter = std::vector<OutputFile> (*)(const Figure& figure,
                                                const std::filesystem::path& target);

struct ExportFormat {
  std::string_view extension;  // without the dot, lower case
  std::string_view name;
  ExportWriter write;
};

const std::vector<ExportFormat>& export_formats();
// `extension` without the dot; nullptr when no format has it.
const ExportFormat* find_export_format(std::string_view extension);
// "eps, jpeg, jpg, ..." in alphabetical order.
std::string supported_extensions();

}  // namespace tarvek::figure
