// Pages on which the HTML parser's original code overflowed: the
// sanitized build stops there, and the text must be what the rules say.
// The UTF-8 rendering keeps every character, so a reference that wrongly
// ends as another character shows (in Shift_JIS all of them would be 〓).
// (The read before an empty tag text is in the fuzz target's seeds: only
// clang's checks see it.)
#include <gtest/gtest.h>

#include "moji_check_helper.h"

TEST(Parser, PagesItOnceMisread) {
  const struct {
    const char* name;
    const char* page;
    const char* text;
  } cases[] = {
      // Wrapped around, the hex reference below read as "A".
      {"a hex reference past every code point", "<p>x&#x1000000000041;y", "x\uFFFDy\n"},
      {"a decimal reference past every code point", "<p>x&#99999999999999999;y", "x\uFFFDy\n"},
      {"the last code point stays itself", "<p>x&#x10FFFF;y", "x\U0010FFFFy\n"},
      {"the last code point in decimal", "<p>x&#1114111;y", "x\U0010FFFFy\n"},
      {"a reference just past it", "<p>x&#x110000;y", "x\uFFFDy\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderPage(c.page, "/O2"), c.text) << c.name;
}
