#include "tabiro/viewer/text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "support/host_code.h"

namespace {

// The offset of the match, or -1.
long findIn(const std::string& text, const char* pattern, bool forward = true, long from = 0,
            long limit = -1) {
  SearchPattern p;
  if (compilePattern(pattern, &p) != 0) return -2;
  SearchSpan s = {text.data(), text.data() + text.size()};
  const char* f = s.begin + from;
  const char* l = limit < 0 ? s.end : s.begin + limit;
  const char* hit = forward ? findForward(p, s, f, l) : findBackward(p, s, f, l);
  return hit ? long(hit - s.begin) : -1;
}

struct FindCase {
  const char* what;
  std::string text;
  std::string pattern;
  bool forward;
  long from, limit;
  long expected;
};

// 亜 is 88h 9Fh: both bytes can lead, so a run of them tells starts from
// second bytes only by counting. ア is 83h 41h and ツ 83h 63h: a second
// byte that is an ASCII letter.
const std::string kA = "\x88\x9f";

TEST(TextSearch, FindsWholeCharactersInEitherCase) {
  const FindCase cases[] = {
      {"plain", "say hello", "hello", true, 0, -1, 4},
      {"upper pattern, lower text", "say hello", "HELLO", true, 0, -1, 4},
      {"mixed text", "xHeLLo", "hello", true, 0, -1, 1},
      {"digits and marks as they are", "a1.b a1,b", "A1,B", true, 0, -1, 5},
      {"not there", "say hello", "help", true, 0, -1, -1},
      {"pattern longer than the text", "abc", "abcd", true, 0, -1, -1},
      {"match ending at the last byte", "abc", "bc", true, 0, -1, 1},
      {"from skips earlier matches", "ab ab ab", "ab", true, 1, -1, 3},
      {"limit bounds the start", "ab ab ab", "ab", true, 1, 3, -1},
      {"the second byte of a pair never starts a match", "\x83\x82\xa0", "\x82\xa0", true, 0, -1, -1},
      {"the same bytes on a character start do", "\x83\x82\x82\xa0", "\x82\xa0", true, 0, -1, 2},
      {"an ASCII letter as a second byte is not a letter", "\x83" "A", "A", true, 0, -1, -1},
      {"a second byte is never folded", "\x83" "a", "\x83" "A", true, 0, -1, -1},
      {"the pair itself matches", "x\x83" "A", "\x83" "A", true, 0, -1, 1},
      {"a run of lead-range bytes counted from its start", "a" + kA + kA + kA, "\x9f\x88", true, 0, -1, -1},
      {"a character inside such a run", "a" + kA + kA + kA, kA + kA, true, 2, -1, 3},
      {"backward: the last before the limit", "ab ab ab", "AB", false, 0, 6, 3},
      {"backward: none before the limit", "ab ab ab", "ab", false, 0, 0, -1},
      {"backward: from bounds it below", "ab ab ab", "ab", false, 4, -1, 6},
      {"backward: second bytes are skipped", "\x82\xa0\x83\x82\xa0", "\x82\xa0", false, 0, -1, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findIn(c.text, c.pattern.c_str(), c.forward, c.from, c.limit), c.expected);
  }
}

TEST(TextSearch, LongLinesAndLongRuns) {
  // One line far past the 1024 bytes a row search looks at.
  std::string line(200000, 'x');
  line.replace(150001, 6, "Needle");
  line += "\n";
  EXPECT_EQ(findIn(line, "needle"), 150001);
  EXPECT_EQ(findIn(line, "needle", false), 150001);
  // 亜 50,000 times after one byte: every match starts at an odd offset,
  // and the backward pieces (64 KB, then more) cut the run anywhere.
  std::string run = "a";
  for (int i = 0; i < 50000; ++i) run += kA;
  const std::string two = kA + kA;
  EXPECT_EQ(findIn(run, two.c_str(), false), 1 + 2 * 49998);
  EXPECT_EQ(findIn(run, two.c_str(), true, 2), 3);
  EXPECT_EQ(findIn(run, "\x9f\x88"), -1);
  EXPECT_EQ(findIn(run, "\x9f\x88", false), -1);
}

TEST(TextSearch, PatternsThatCannotBeSearched) {
  SearchPattern p;
  EXPECT_EQ(compilePattern("", &p), -1);
  EXPECT_EQ(compilePattern(std::string(kSearchField, 'a').c_str(), &p), -1);
  EXPECT_EQ(compilePattern(std::string(kSearchField - 1, 'a').c_str(), &p), 0);
}

// On a UTF-8 terminal the prompt holds its row's columns of Hangul (three
// bytes for two columns) and of one-column characters of four bytes, and
// such a text is searched whole: a row sharing its first 24 characters
// (what 75 bytes held) is no match.
TEST(TextSearch, AWholeRowOfUtf8Text) {
  HostCodeScope utf8(TextCode::kUtf8);
  std::string hangul;
  for (int i = 0; i < kSearchColumns / 2; ++i) hangul += i % 2 ? "\xea\xb5\xad" : "\xed\x95\x9c";  // 한국
  std::string decoy = hangul.substr(0, 24 * 3) + "x\n";
  EXPECT_EQ(findIn(decoy + hangul, hangul.c_str()), long(decoy.size()));
  std::string narrow;  // U+1D400, one column of four bytes
  for (int i = 0; i < kSearchColumns; ++i) narrow += "\xf0\x9d\x90\x80";
  ASSERT_LT(narrow.size(), size_t(textFieldBytes(TextCode::kUtf8, kSearchColumns)));
  EXPECT_EQ(findIn("ab" + narrow, narrow.c_str()), 2);
}

}  // namespace
