// The start picture: a guide to reading the ROC figures, shown in both notebook pages and in the
// Graph Interpretation window. Used by the resources generator.
// Guarantees: exactly the pages' inner size (695 x 746: the page's 703 pixels less its 4-pixel
// sunken border on each side); the field and ellipses come from the engine, as in the figures.
#pragma once

#include <filesystem>

namespace tarvek::tools {

inline constexpr int guide_width = 695;
inline constexpr int guide_height = 746;

void make_guide_picture(const std::filesystem::path& path);

}  // namespace tarvek::tools
