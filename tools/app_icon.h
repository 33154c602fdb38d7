// The application's icon for desktops: an example's p-value field with its three k-ellipses and a
// significant ROC curve, framed in the house colour, drawn through the figure layer.
// Used by the resources generator: resources/icons/tarvek-48.png, -128.png, -256.png and tarvek.svg.
// Guarantees: one design at every size (only the dpi changes, so lines keep their share of the
// icon); transparent outside the frame; field and ellipses computed by the engine.
#pragma once

#include <filesystem>

#include "figure/figure.h"

namespace tarvek::tools {

// The icon as a figure of size_px x size_px pixels.
figure::Figure app_icon_figure(int size_px);

// Writes the three PNG sizes and the SVG into `folder`, which must exist.
void make_app_icons(const std::filesystem::path& folder);

}  // namespace tarvek::tools
