/*
 * Renumbers ids in two passes over the plain text, without parsing the XML. The first pass maps
 * each id of letters and digits to its new name; the second copies the text and swaps the names it
 * finds in that map, after a `#` or in an id attribute. Both read a name as the same run of
 * characters, so ids and references match whole.
 */
#include "figure/svg_ids.h"

#include <cctype>
#include <map>
#include <string_view>

namespace tarvek::figure {

namespace {

bool is_name_char(char c) {
  // The cast is needed: isalnum is undefined for a negative char, which a byte of UTF-8 text can
  // be.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.' || c == ':';
}

// "image107" -> "image"; empty when the id is not letters followed by digits.
std::string_view counted_prefix(std::string_view id) {
  std::size_t letters = 0;
  while (letters < id.size() && std::isalpha(static_cast<unsigned char>(id[letters]))) ++letters;
  if (letters == 0 || letters == id.size()) return {};
  for (std::size_t i = letters; i < id.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(id[i]))) return {};
  return id.substr(0, letters);
}

std::size_t name_end(std::string_view s, std::size_t from) {
  while (from < s.size() && is_name_char(s[from])) ++from;
  return from;
}

}  // namespace

std::string renumber_svg_ids(const std::string& svg) {
  constexpr std::string_view id_attribute = "id=\"";
  std::map<std::string, std::string, std::less<>> renamed;
  std::map<std::string, int, std::less<>> counts;
  for (std::size_t at = svg.find(id_attribute); at != std::string::npos; at = svg.find(id_attribute, at + 1)) {
    // " id=" or "<g id=": not the tail of another attribute's name.
    if (at > 0 && is_name_char(svg[at - 1])) continue;
    const std::size_t start = at + id_attribute.size();
    const std::string_view id = std::string_view(svg).substr(start, name_end(svg, start) - start);
    const std::string_view prefix = counted_prefix(id);
    // A repeated id keeps the number of its first appearance and uses up no other.
    if (prefix.empty() || renamed.count(id) != 0) continue;
    // Each prefix counts from 1: image107, surface103, image109 become image1, surface1, image2.
    renamed.emplace(std::string(id), std::string(prefix) + std::to_string(++counts[std::string(prefix)]));
  }
  if (renamed.empty()) return svg;

  std::string out;
  out.reserve(svg.size());
  std::size_t copied = 0;
  // `copied` is where the text not yet output begins. A name missing from the map leaves it alone,
  // so that name goes out later with the text around it.
  auto rename_at = [&](std::size_t start) {
    const std::size_t end = name_end(svg, start);
    const auto it = renamed.find(std::string_view(svg).substr(start, end - start));
    if (it == renamed.end()) return;
    out.append(svg, copied, start - copied);
    out += it->second;
    copied = end;
  };
  for (std::size_t i = 0; i < svg.size(); ++i) {
    if (svg[i] == '#') {
      rename_at(i + 1);
    } else if (svg.compare(i, id_attribute.size(), id_attribute) == 0 && (i == 0 || !is_name_char(svg[i - 1]))) {
      rename_at(i + id_attribute.size());
    }
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

}  // namespace tarvek::figure
