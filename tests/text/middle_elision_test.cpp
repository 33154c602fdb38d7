// Middle elision against a stand-in font in which every character is as wide
// as its byte count times 3 px and "…" is 5 px: uneven widths, so a cut
// inside a character or a non-maximal result shows.
#include "text/middle_elision.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvek::text {
namespace {

int stand_in_width(std::string_view text) {
  int px = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with("…")) {
      px += 5;
      i += 3;
    } else {
      px += 3;
      ++i;
    }
  }
  return px;
}

bool whole_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if ((c & 0xC0) == 0x80 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(ElideMiddle, TableOfCases) {
  struct Row {
    const char* proves;
    std::string text;
    int room;
    std::string expected;
  };
  const Row rows[] = {
      {"empty stays empty", "", 0, ""},
      {"a text that fits is kept whole", "roc.csv", 21, "roc.csv"},
      {"one pixel short: the middle goes", "roc.csv", 20, "roc…sv"},
      {"the start keeps the odd character", "abcdefgh", 5 + 3 * 3, "ab…h"},
      {"two-byte letters are never cut", "ééééé", 5 + 6 * 2 + 5, "é…é"},
      {"a four-byte character stays whole", "a😀😀😀b", 5 + 3 + 3, "a…b"},
      {"nothing fits: the mark alone", "abcdef", 4, "…"},
      {"no room at all: still the mark", "abcdef", -10, "…"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.proves);
    EXPECT_EQ(elide_middle(r.text, r.room, stand_in_width), r.expected);
  }
}

std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out.emplace_back();
    out.back() += c;
  }
  return out;
}

// The text with its first ceil(kept/2) and last floor(kept/2) characters.
std::string kept_around_mark(const std::vector<std::string>& chars, std::size_t kept) {
  std::string s;
  for (std::size_t i = 0; i < (kept + 1) / 2; ++i) s += chars[i];
  s += "…";
  for (std::size_t i = chars.size() - kept / 2; i < chars.size(); ++i) s += chars[i];
  return s;
}

// For every room from nothing to the whole text: the result is the widest
// split of whole characters that fits, checked against each possible split.
TEST(ElideMiddle, KeepsTheMostThatFitsAndOnlyWholeCharacters) {
  const std::string text = "/données/日本語/a😀b/file name ü.csv";
  const auto chars = characters(text);
  const int whole = stand_in_width(text);
  for (int room = 0; room <= whole; ++room) {
    SCOPED_TRACE(room);
    std::string expected = room == whole ? text : "…";
    if (room < whole)
      for (std::size_t kept = 0; kept < chars.size(); ++kept)
        if (stand_in_width(kept_around_mark(chars, kept)) <= room) expected = kept_around_mark(chars, kept);
    const std::string got = elide_middle(text, room, stand_in_width);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(whole_utf8(got)) << got;
  }
}

TEST(ElideMiddle, MeasuresFewTextsForAVeryLongOne) {
  const std::string text(100'000, 'a');
  int measured = 0;
  const auto counting = [&](std::string_view s) {
    ++measured;
    return stand_in_width(s);
  };
  const std::string got = elide_middle(text, 200, counting);
  EXPECT_EQ(got, std::string(33, 'a') + "…" + std::string(32, 'a'));
  EXPECT_LE(measured, 20);
}

}  // namespace
}  // namespace tarvek::text
