// The link list takes each link's text from the rendering, after the
// link's mark: the marks it reads there are the converter's, up to the
// largest link number.
#include "tabiro/core/session/list_pages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/limits.h"

namespace {

struct MarkCase {
  const char* text;
  long number;    // -1: no mark at the start of the text
  size_t length;
};

const MarkCase kMarks[] = {
    {"#0>a", 0, 3},
    {"#65536>a", 65536, 7},
    {"#999999>", 999999, 8},
    {"#1000000>", 1000000, 9},         // past six digits
    {"#999999999>x", kLinkNumberMax, 11},
    {"#1000000000>", -1, 0},           // past the largest link number
    {"#12", -1, 0},
    {"#>", -1, 0},
    {"#1]", -1, 0},
    {"[1]", -1, 0},
    {"x#1>", -1, 0},
};

TEST(LinkMarks, TheListReadsMarksUpToTheLargestLinkNumber) {
  for (const MarkCase& c : kMarks) {
    long number = -1;
    size_t length = linkMarkAt(c.text, c.text + strlen(c.text), &number);
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(length ? number : -1, c.number) << c.text;
  }
}

}  // namespace
