// The small text helpers: a cut at a character boundary, ASCII lower case,
// quoted paths.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/ascii_lower.h"
#include "text/quoted.h"

namespace tarvek::text {
namespace {

TEST(CharacterStart, CutsBeforeTheCharacterThatHoldsTheByte) {
  const std::string_view s = "a\xC3\xA9" "b\xE2\x82\xAC";  // a é b €
  struct Row {
    std::size_t byte, start;
  };
  for (const Row r : {Row{0, 0}, Row{1, 1}, Row{2, 1}, Row{3, 3}, Row{4, 4}, Row{5, 4}, Row{6, 4}}) {
    EXPECT_EQ(character_start(s, r.byte), r.start) << "byte " << r.byte;
  }
  // Continuation bytes alone: nothing before them starts a character.
  EXPECT_EQ(character_start("\x80\x80", 1), 0u);
}

TEST(AsciiLower, LowersAsciiLettersOnly) {
  EXPECT_EQ(ascii_lower("PNG.Tif"), "png.tif");
  EXPECT_EQ(ascii_lower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // É stays, UTF-8 intact
  EXPECT_EQ(ascii_lower(""), "");
}

TEST(Quoted, PutsThePathInDoubleQuotes) {
  EXPECT_EQ(quoted("a b/c.csv"), "\"a b/c.csv\"");
  EXPECT_EQ(quoted(""), "\"\"");
}

}  // namespace
}  // namespace tarvek::text
