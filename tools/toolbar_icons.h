// The figure toolbar's icons: home, back, forward, zoom and save, 24 x 24 pixels each.
// Used by the resources generator (resources/tb_*.png); the toolbar shows them on its light background.
// Guarantees: dark grey (#333333) anti-aliased strokes on a transparent background; straight strokes
// sit on whole pixels so that they stay crisp.
#pragma once

#include <filesystem>

namespace tarvek::tools {

inline constexpr int toolbar_icon_size = 24;

// Writes tb_home.png, tb_back.png, tb_forward.png, tb_zoom.png and tb_save.png into `folder`.
void make_toolbar_icons(const std::filesystem::path& folder);

}  // namespace tarvek::tools
