// Where a page is cut before parsing: in front of the tag whose tree
// would pass three quarters of the bound, or between two characters of a
// text too long for it, never inside a tag or a character.
#include "companions/moji/memory_bound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string times(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

// A bound of 4,000 leaves 3,000 for the page: 600 bytes of text, or three
// tags of 768 and some text.
constexpr size_t kBound = 4000;

TEST(MemoryBound, PagesAreCutInFrontOfATagOrBetweenCharacters) {
  struct {
    const char* what;
    std::string page;
    size_t held;
    size_t length;
  } cases[] = {
      {"a page that fits is whole", "<p>short <b>page</b>", 0, 20},
      {"the tag past the bound goes with the rest", times("<p>a", 6), 0, 12},
      {"text past the bound, between characters", std::string("x").append(times("\u3042", 700)), 0, 598},
      {"attributes count", times("<i a b c d e>x", 3), 0, 14},
      {"a cell counts the slots it spans", "<td colspan=100 rowspan=\"2\">a<td>b", 0, 29},
      {"a cell spanning one slot", "<td colspan=1 rowspan=1>a<td>b", 0, 30},
      {"comments and end tags hold nothing", "<!-- <p><p><p><p><p> -->" + times("</p>", 5), 0, 44},
      {"what the program holds already counts", times("abcdefghij", 5), 2900, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fittingPageLength(c.page, kBound, c.held), c.length);
  }
}

}  // namespace
