#include "common/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
  const char* pattern;
  const char* subject;
  int found;
  int byteOffset = 0, charOffset = 0, byteLength = 0, charLength = 0;  // when found
};

constexpr const char* kFieldLine = "^[^: \\t]+:";

const MatchCase kCases[] = {
    // The field-line test.
    {kFieldLine, "Content-Type: text/html", 1, 0, 0, 13, 13},
    {kFieldLine, " x: y", 0},
    {kFieldLine, "\tx: y", 0},
    {kFieldLine, ":x", 0},
    {kFieldLine, "na me: v", 0},
    {kFieldLine, "name\t: v", 0},
    {kFieldLine, "no colon", 0},
    {kFieldLine, "a^b: c", 1, 0, 0, 4, 4},                   // '^' is no member
    {kFieldLine, "\x96\xbc\x91\x4f: v", 1, 0, 0, 5, 3},      // 名前
    {kFieldLine, "\x83\x5c\x83\x41:", 1, 0, 0, 5, 3},        // ソア: trail 5Ch, 41h
    {kFieldLine, "\xb1\xb2\xb3:", 1, 0, 0, 4, 4},            // half-width katakana
    {kFieldLine, "\x81:x:", 1, 0, 0, 4, 3},                  // 81h 3Ah is one character
    // Positions and counts.
    {"b", "abc", 1, 1, 1, 1, 1},
    {"b", "\x82\xa0\x82\xa2" "b", 1, 4, 2, 1, 1},
    {"a.c", "a\x82\xa0" "c", 1, 0, 0, 4, 3},
    {"A", "a", 0},
    {"", "abc", 1, 0, 0, 0, 0},
    {"", "", 1, 0, 0, 0, 0},
    // End anchor: only when nothing is compiled after it.
    {"a$", "ba", 1, 1, 1, 1, 1},
    {"a$", "ab", 0},
    {"(a$)", "ba", 1, 1, 1, 1, 1},
    {"a$b", "xa$b", 1, 1, 1, 3, 3},
    {"a$b", "ab", 0},
    {"a$|b", "xa$", 1, 1, 1, 2, 2},
    {"a$|b", "a", 0},
    {"a|b$", "xb$", 0},
    {"a|b$", "bb", 1, 1, 1, 1, 1},
    {"a$*", "a$$", 1, 0, 0, 3, 3},
    // Start anchor.
    {"^b", "ab", 0},
    {"b^", "ab^", 1, 1, 1, 2, 2},
    // Repetition.
    {"a*", "aaa", 1, 0, 0, 3, 3},
    {"a*a", "aaa", 1, 0, 0, 3, 3},
    {"a+b", "xaab", 1, 1, 1, 3, 3},
    {"a?a", "a", 1, 0, 0, 1, 1},
    {"a?b", "ab", 1, 0, 0, 2, 2},
    {"a**", "aaa", 1, 0, 0, 3, 3},
    {"(ab)+", "ababa", 1, 0, 0, 4, 4},
    {"a(b|c)*d", "abcbd", 1, 0, 0, 5, 5},
    {"()*", "abc", 1, 0, 0, 0, 0},
    {"(a*)*b", "aab", 1, 0, 0, 3, 3},
    {"(a*)+", "aa", 1, 0, 0, 2, 2},
    {"(a|)*b", "aab", 1, 0, 0, 3, 3},
    {"(a?)*", "aa", 1, 0, 0, 2, 2},
    {"(a*)*", "b", 1, 0, 0, 0, 0},
    {"\x82\xa0+", "x\x82\xa0\x82\xa0y", 1, 1, 1, 4, 2},
    {"*a", "a", 1, 0, 0, 1, 1},   // nothing to repeat: ignored
    {"^*a", "a", 1, 0, 0, 1, 1},
    {"(*a)", "a", 1, 0, 0, 1, 1},
    // Alternatives: left first, not longest.
    {"a|ab", "ab", 1, 0, 0, 1, 1},
    {"(a|ab)c", "abc", 1, 0, 0, 3, 3},
    {"a|b|c", "xc", 1, 1, 1, 1, 1},
    {"|a", "a", 1, 0, 0, 1, 1},
    {"a|", "b", 1, 0, 0, 0, 0},
    {"x(a|)y", "xy", 1, 0, 0, 2, 2},
    // Classes.
    {"[z-a]", "m", 1, 0, 0, 1, 1},
    {"[z-a]", "M", 0},
    {"[a-]", "-", 0},
    {"[a-]", "a", 1, 0, 0, 1, 1},
    {"[-a]", "-", 1, 0, 0, 1, 1},
    {"[-a]", "a", 1, 0, 0, 1, 1},
    {"[a-c-e]", "-", 1, 0, 0, 1, 1},  // '-' after a range is a member
    {"[a-c-e]", "d", 0},
    {"[^-]", "-", 0},
    {"[^^]", "^", 0},
    {"[^^]", "a", 1, 0, 0, 1, 1},
    {"[^]", "q", 1, 0, 0, 1, 1},
    {"[^a]", "a", 0},
    {"a[^b]", "a", 0},               // a negated class fails at the end
    {"[ab", "b", 1, 0, 0, 1, 1},     // unclosed class
    {"[\\]]", "]", 1, 0, 0, 1, 1},
    {"[\\-x]", "-", 1, 0, 0, 1, 1},
    {"[\x82\xa0-\x82\xf1]", "\x82\xa9", 1, 0, 0, 2, 1},   // か in あ-ん
    {"[\x82\xa0-\x82\xf1]", "\x83\x41", 0},               // ア is not
    {"[\\x01-\\xff]", "\x82\xa0", 0},                     // single bytes sort below
    {"[\\xa0-\\xdf]+", "\xb1\xb2", 1, 0, 0, 2, 2},
    // Escapes.
    {"\\q", "Q", 1, 0, 0, 1, 1},
    {"\\q", "q", 0},
    {"\\t\\N\\r", "\t\n\r", 1, 0, 0, 3, 3},
    {"\\x41\\X4a", "AJ", 1, 0, 0, 2, 2},
    {"\\j2422", "\x82\xa0", 1, 0, 0, 2, 1},
    {"\\J82a0", "\x82\xa0", 1, 0, 0, 2, 1},
    {"\\\\", "\x83\x5c", 0},          // ソ holds no backslash
    {"\\\\", "\x83\x5c\\", 1, 2, 1, 1, 1},
    {"\\\x82\xa0", "\x82\xa0", 1, 0, 0, 2, 1},
    {"\\.", "a.", 1, 1, 1, 1, 1},
    // Groups and stray brackets.
    {"(ab", "ab", 1, 0, 0, 2, 2},
    {"a)b", "a", 1, 0, 0, 1, 1},      // top-level ')' ends the pattern
    // A lead byte before the terminator is no character.
    {"a$", "a\x82", 1, 0, 0, 1, 1},
    {"^.$", "a\x82", 1, 0, 0, 1, 1},
    {"a\x82", "a", 1, 0, 0, 1, 1},
    {"[a\x82", "a", 1, 0, 0, 1, 1},
};

TEST(MatchPattern, ResultsFollowTheRules) {
  for (const MatchCase& c : kCases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " subject " + c.subject);
    PatternMatch m{-1, -1, -1, -1};
    ASSERT_EQ(c.found, matchPattern(&m, c.subject, c.pattern));
    if (!c.found) continue;
    EXPECT_EQ(c.byteOffset, m.byteOffset);
    EXPECT_EQ(c.charOffset, m.charOffset);
    EXPECT_EQ(c.byteLength, m.byteLength);
    EXPECT_EQ(c.charLength, m.charLength);
  }
}

// Header lines are read whole: a 64 KB name must not run the stack out,
// and every count must stay exact.
TEST(MatchPattern, LongLinesKeepExactResults) {
  std::string name(65536, 'n');
  PatternMatch m;
  ASSERT_EQ(1, matchPattern(&m, (name + ": v").c_str(), kFieldLine));
  EXPECT_EQ(0, m.byteOffset);
  EXPECT_EQ(65537, m.byteLength);
  EXPECT_EQ(65537, m.charLength);
  EXPECT_EQ(0, matchPattern(&m, name.c_str(), kFieldLine));

  std::string kanji;
  for (int i = 0; i < 40000; ++i) kanji += "\x8a\xbf";
  ASSERT_EQ(1, matchPattern(&m, (kanji + ":").c_str(), kFieldLine));
  EXPECT_EQ(80001, m.byteLength);
  EXPECT_EQ(40001, m.charLength);

  // Nested repetitions that fail: every split of the name is a path.
  EXPECT_EQ(0, matchPattern(&m, name.c_str(), "(n*)*x"));
  EXPECT_EQ(0, matchPattern(&m, name.c_str(), "^((n|nn)+)+:"));

  ASSERT_EQ(1, matchPattern(&m, ("x" + name + "bc").c_str(), "(n|b)*c"));
  EXPECT_EQ(1, m.byteOffset);
  EXPECT_EQ(65538, m.byteLength);
}

}  // namespace
