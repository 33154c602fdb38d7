// Middle elision: shortens a UTF-8 text to a width by keeping its start and
// its end around "…". Used for the loaded file's name, whose end (the
// extension) matters as much as its start. Guarantees: whole characters only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarvek::text {

// Width of a UTF-8 text in pixels, in the font it will be shown in.
using TextWidth = std::function<int(std::string_view)>;

// `text` itself when `width` says it fits in `room`; otherwise as many of its
// first and last characters as fit around "…" (the start gets the odd one).
// Never splits a UTF-8 character; a text of which nothing fits becomes "…"
// alone, so only the empty text comes back empty.
std::string elide_middle(std::string_view text, int room, const TextWidth& width);

}  // namespace tarvek::text
