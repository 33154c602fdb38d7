#include "text/middle_elision.h"

#include <cstddef>
#include <vector>

#include "text/utf8.h"
namespace tarvek::text {

namespace {

constexpr std::string_view ellipsis = "…";

// Byte offsets at which the characters of `text` start, and its end.
std::vector<std::size_t> character_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!continuation_byte(text[i])) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::string elide_middle(std::string_view text, int room, const TextWidth& width) {
  if (text.empty() || width(text) <= room) return std::string(text);
  const auto starts = character_starts(text);
  const std::size_t count = starts.size() - 1;
  // `kept` characters around the mark: the first ceil(kept/2) and the last
  // floor(kept/2).
  auto candidate = [&](std::size_t kept) {
    const std::size_t head = (kept + 1) / 2, tail = kept / 2;
    std::string s(text.substr(0, starts[head]));
    s += ellipsis;
    s += text.substr(starts[count - tail]);
    return s;
  };
  // Widths grow with what is kept, so bisection finds the most that fits,
  // measuring about log2(count) short texts. Keeping all `count` characters
  // is the text itself, which did not fit.
  if (width(candidate(0)) > room) return std::string(ellipsis);
  std::size_t fits = 0, too_many = count;
  while (too_many - fits > 1) {
    const std::size_t mid = fits + (too_many - fits) / 2;
    if (width(candidate(mid)) <= room)
      fits = mid;
    else
      too_many = mid;
  }
  return candidate(fits);
}

}  // namespace tarvek::text
