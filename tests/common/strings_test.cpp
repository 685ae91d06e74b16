/*
 * Checks the trimming, blank and bounded copy helpers by table. The trims work on writable copies,
 * and the bounded calls on arrays filled with '#', so that a write past the given size can be
 * seen. Copy and append return the length the full text would have had, so a result not below the
 * size means it was cut.
 */
#include "common/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TrimCase {
  const char* in;
  const char* right;  // trimRight
  const char* skip;   // skipWhite
  const char* both;   // trimBoth
};

const TrimCase kTrims[] = {
    {"line\r\n", "line", "line\r\n", "line"},
    {"   ", "", "", ""},
    {"", "", "", ""},
    {" \t a b \t\r\n", " \t a b", "a b \t\r\n", "a b"},
    {"\va\f", "\va\f", "\va\f", "\va\f"},  // only space, tab, CR, LF are white
    {"\x82\xa0 ", "\x82\xa0", "\x82\xa0 ", "\x82\xa0"},
};

TEST(Trim, RemovesExactlySpaceTabCrLf) {
  for (const TrimCase& c : kTrims) {
    SCOPED_TRACE(c.in);
    // One copy for each call, since trimRight shortens its argument in place and the later calls
    // would otherwise see trimmed text.
    std::string a = c.in, b = c.in, d = c.in;
    EXPECT_EQ(a.data(), trimRight(a.data()));
    EXPECT_STREQ(c.right, a.c_str());
    EXPECT_STREQ(c.skip, skipWhite(static_cast<const char*>(b.c_str())));
    // Reads the returned pointer, not d, because the trimmed text may begin after the start of the
    // buffer.
    EXPECT_STREQ(c.both, trimBoth(d.data()));
  }
}

// For example, "ab" with size 5 and "cde" keeps "abcd" and returns 2 + 3 = 5. Sizes must stay
// below 16, as the test reads the byte at index size.
struct BoundCase {
  const char* start;  // dst before (append only)
  size_t size;
  const char* src;
  const char* copied;
  size_t copyResult;
  const char* appended;
  size_t appendResult;
};

const BoundCase kBounds[] = {
    {"ab", 8, "cde", "cde", 3, "abcde", 5},
    {"ab", 5, "cde", "cde", 3, "abcd", 5},
    {"ab", 3, "cde", "cd", 3, "ab", 5},
    {"ab", 4, "", "", 0, "ab", 2},
    {"", 1, "xyz", "", 3, "", 3},
    {"abc", 4, "d", "d", 1, "abc", 4},
};

// The two meanings: a blank separates words on a line, white space also
// ends lines.
TEST(Blank, BlankIsSpaceOrTabWhiteAlsoCrLf) {
  struct {
    char c;
    bool blank, white;
  } cases[] = {{' ', true, true},   {'\t', true, true},   {'\r', false, true},
               {'\n', false, true}, {'\v', false, false}, {'\f', false, false},
               {'a', false, false}, {'\0', false, false}, {'\xA0', false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(isBlank(c.c), c.blank);
    EXPECT_EQ(isWhite(c.c), c.white);
  }
}

TEST(Bounded, KeepsAtMostSizeMinusOneAndTerminates) {
  for (const BoundCase& c : kBounds) {
    SCOPED_TRACE(std::string(c.start) + "+" + c.src + " in " + std::to_string(c.size));
    char copy[16], append[16];
    memset(copy, '#', sizeof copy);
    memset(append, '#', sizeof append);
    strcpy(append, c.start);
    // Taken after strcpy and before the call, to compare the byte just beyond the allowed size.
    char past = append[c.size];
    EXPECT_EQ(c.copyResult, boundedCopy(copy, c.size, c.src));
    EXPECT_STREQ(c.copied, copy);
    EXPECT_EQ('#', copy[c.size]);  // nothing written past the size
    EXPECT_EQ(c.appendResult, boundedAppend(append, c.size, c.src));
    EXPECT_STREQ(c.appended, append);
    EXPECT_EQ(past, append[c.size]);
  }
}

TEST(Bounded, SizeZeroWritesNothing) {
  char dst[2] = {'#', '#'};
  EXPECT_EQ(3u, boundedCopy(dst, 0, "abc"));
  EXPECT_EQ('#', dst[0]);
  // Neither of the two bytes is a terminator, so the old length counts as 2 and the result is 2 +
  // 3.
  EXPECT_EQ(5u, boundedAppend(dst, 2, "abc"));  // unterminated dst counts as full
  EXPECT_EQ('#', dst[1]);
}

}  // namespace
