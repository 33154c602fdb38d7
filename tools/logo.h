// The 75 x 75 logo: a significant ROC curve above the dashed chance line on the house colour.
// Used by the resources generator; the window shows it as its icon and in the About window.
// Guarantees: the curve is a k-ellipse computed by the engine.
#pragma once

#include <filesystem>

namespace tarvek::tools {

void make_logo(const std::filesystem::path& path);

}  // namespace tarvek::tools
