// SVG ids: the element ids of an SVG document numbered afresh. Used by the
// SVG writer: cairo names the ids of surfaces and images ("surface103",
// "image107") by counters of the whole process, so the same figure drawn
// again would come out with other ids. Guarantees: every id made of letters
// and digits is renamed to its letters and its rank of first appearance
// among the ids with those letters ("surface1", "image1", "image2"), with
// every reference to it ("#image107", "url(#clip3)"); other ids and all
// other text stay as they are.
#pragma once

#include <string>

namespace tarvek::figure {

std::string renumber_svg_ids(const std::string& svg);

}  // namespace tarvek::figure
