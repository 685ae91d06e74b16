#include "platform/text_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr TextCode kSjis = TextCode::kShiftJis;
constexpr ByteReading kChars = ByteReading::kCharacters;
constexpr ByteReading kRange = ByteReading::kByteRange;

// Every edge of the Shift_JIS byte classes, both readings.
struct ByteCase {
  uint8_t b;
  bool lead, rangeLead, trail, rangeTrail, kana, single;
};
const ByteCase kBytes[] = {
    // b     lead   rLead  trail  rTrail kana   single
    {0x00, false, false, false, false, false, true},
    {0x3F, false, false, false, false, false, true},
    {0x40, false, false, true, true, false, true},
    {0x5C, false, false, true, true, false, true},  // the backslash trails ソ
    {0x7E, false, false, true, true, false, true},
    {0x7F, false, false, false, true, false, true},  // DEL: a trail only by the range
    {0x80, false, true, true, true, false, false},   // leads only by the range
    {0x81, true, true, true, true, false, false},
    {0x9F, true, true, true, true, false, false},
    {0xA0, false, false, true, true, false, false},
    {0xA1, false, false, true, true, true, true},
    {0xDF, false, false, true, true, true, true},
    {0xE0, true, true, true, true, false, false},
    {0xFC, true, true, true, true, false, false},
    {0xFD, false, false, false, false, false, false},
    {0xFF, false, false, false, false, false, false},
};

TEST(TextCode, ByteTestsAtEveryEdge) {
  for (const ByteCase& c : kBytes) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.b));
    EXPECT_EQ(textIsLead(kSjis, c.b), c.lead);
    EXPECT_EQ(textIsLead(kSjis, c.b, kRange), c.rangeLead);
    EXPECT_EQ(textIsTrail(kSjis, c.b), c.trail);
    EXPECT_EQ(textIsTrail(kSjis, c.b, kRange), c.rangeTrail);
    EXPECT_EQ(textIsKana(kSjis, c.b), c.kana);
    EXPECT_EQ(textIsSingle(kSjis, c.b), c.single);
    EXPECT_EQ(textLeadLength(kSjis, c.b), c.lead ? 2u : 1u);
  }
}

TEST(TextCode, LeadsAreExactlyTheTwoRanges) {
  int leads = 0, rangeLeads = 0;
  for (int b = 0; b < 256; ++b) {
    leads += textIsLead(kSjis, uint8_t(b));
    rangeLeads += textIsLead(kSjis, uint8_t(b), kRange);
  }
  EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
  EXPECT_EQ(rangeLeads, leads + 1);
}

// The lengths of the character at the start of bytes, with n the bytes
// there (a lead the end of a buffer splits from its trail included).
struct LengthCase {
  const char* what;
  std::string bytes;
  size_t n;
  size_t charLength, rangeCharLength, stepLength, rangeStepLength, validLength;
};
const LengthCase kLengths[] = {
    {"ASCII", "A", 1, 1, 1, 1, 1, 1},
    {"kanji", "\x8a\xbf", 2, 2, 2, 2, 2, 2},
    {"hiragana, more after", "\x82\xa0z", 3, 2, 2, 2, 2, 2},
    {"half-width katakana", "\xb1\x82", 2, 1, 1, 1, 1, 1},
    {"lead split at the buffer's end", "\x82\xa0", 1, 1, 1, 1, 1, 0},
    {"lead before the NUL", std::string("\x82\0", 2), 2, 1, 1, 1, 1, 0},
    {"lead before a control", "\x82\n", 2, 1, 1, 2, 2, 0},
    {"lead before DEL", "\x82\x7f", 2, 1, 1, 2, 2, 0},
    {"last lead, last trail", "\xfc\xfc", 2, 2, 2, 2, 2, 2},
    {"80h and a trail", "\x80\x40", 2, 1, 2, 1, 2, 0},
    {"A0h", "\xa0\x40", 2, 1, 1, 1, 1, 0},
    {"FDh", "\xfd\x40", 2, 1, 1, 1, 1, 0},
};

TEST(TextCode, CharacterLengths) {
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.what);
    const char* s = c.bytes.data();
    EXPECT_EQ(textCharLength(kSjis, s, c.n), c.charLength);
    EXPECT_EQ(textCharLength(kSjis, s, c.n, kRange), c.rangeCharLength);
    EXPECT_EQ(textStepLength(kSjis, s, c.n), c.stepLength);
    EXPECT_EQ(textStepLength(kSjis, s, c.n, kRange), c.rangeStepLength);
    EXPECT_EQ(textValidLength(kSjis, reinterpret_cast<const uint8_t*>(s), c.n), c.validLength);
  }
}

TEST(TextCode, NulTerminatedFormsStopAtTheNul) {
  EXPECT_EQ(textCharLength(kSjis, "\x82"), 1u);
  EXPECT_EQ(textStepLength(kSjis, "\x82"), 1u);
  EXPECT_EQ(textCharLength(kSjis, "\x82\xa0"), 2u);
  EXPECT_EQ(textStepLength(kSjis, "\x82\x20"), 2u);
}

TEST(TextCode, WidthsCountColumns) {
  EXPECT_EQ(textCharWidth(kSjis, "\x82\xa0", 2), 2);
  EXPECT_EQ(textCharWidth(kSjis, "\xb1", 1), 1);
  const struct {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\x82\xa0\xb1", 4},  // ASCII, a hiragana, a half-width katakana
      {"\x82\xa0\x82", 3},   // a lone lead at the end is one column
  };
  for (const auto& c : cases) EXPECT_EQ(textWidth(kSjis, c.text), c.width) << c.text;
}

TEST(TextCode, CutLengthNeverSplitsAPair) {
  const struct {
    const char* text;
    size_t limit, length;
  } cases[] = {
      {"abcdef", 4, 4},
      {"ab", 4, 2},                  // shorter than the limit
      {"ab\x82\xa0", 3, 2},          // the pair would end past the limit
      {"ab\x82\xa0", 4, 4},          // the pair ends at the limit
      {"\x82\xa0\x82\xa0", 3, 2},
      {"a\x82", 4, 2},               // a lone lead at the end counts one
      {"\x80\xa0", 1, 1},             // 0x80 and 0xA0 are single bytes
      {"\xa0\xe0\x40", 2, 1},        // 0xE0 leads
      {"\xfc\x40x", 1, 0},
      {"\xfd\x40", 1, 1},             // 0xFD does not
      {"", 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(textCutLength(kSjis, c.text, c.limit), c.length) << c.text;
}

// The character starts of a text, found by stepping back from its end and
// forward from its start; both must give the same starts.
std::vector<size_t> startsBackward(const char* s) {
  std::vector<size_t> at;
  for (size_t p = strlen(s); p > 0;) at.insert(at.begin(), p = textPrevChar(kSjis, s, p));
  return at;
}
std::vector<size_t> startsForward(const char* s) {
  std::vector<size_t> at;
  for (size_t p = 0; s[p]; p = textNextChar(kSjis, s, p)) at.push_back(p);
  return at;
}

TEST(TextCode, StepsBackAndForwardOverDoubleByteCharacters) {
  const struct {
    const char* what;
    const char* text;
    std::vector<size_t> starts;
  } cases[] = {
      {"ASCII", "abc", {0, 1, 2}},
      {"kanji between letters", "a\x8a\xbf" "b", {0, 1, 3}},
      {"a pair whose trail is a backslash", "\x83\x5c\x5c", {0, 2}},
      {"trails in the lead range", "\x82\x82\x82\x82", {0, 2}},
      {"half-width katakana", "\xb1\xb2", {0, 1}},
      {"a pair broken by a blank", "\x81 \x82\xa0", {0, 1, 2}},
      {"80h leads, 7Fh trails, as the classifier reads", "\x80\x7f" "a", {0, 2}},
      {"a lone lead at the end", "ab\x82", {0, 1, 2}},
      {"FDh stands alone", "\xfd\x81\x81", {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(startsBackward(c.text), c.starts);
    EXPECT_EQ(startsForward(c.text), c.starts);
  }
  EXPECT_EQ(textPrevChar(kSjis, "abc", 0), 0u);
  EXPECT_EQ(textNextChar(kSjis, "abc", 3), 3u);
}

TEST(TextCode, StartsCharacterFromTheNearestKnownStart) {
  const auto* t = reinterpret_cast<const unsigned char*>("a\x82\xa0\x82\x82\x82\x82" "b");
  //                                                      0 1   2   3   4   5   6    7
  const bool starts[] = {true, true, false, true, false, true, false, true};
  for (size_t i = 0; i < sizeof starts; ++i) EXPECT_EQ(textStartsChar(kSjis, t, t + i), starts[i]) << i;
  // From a start further in, the same answers.
  EXPECT_TRUE(textStartsChar(kSjis, t + 3, t + 5));
  EXPECT_FALSE(textStartsChar(kSjis, t + 3, t + 6));
}

TEST(TextCode, ConvertsCharactersBothWays) {
  const struct {
    const char* what;
    std::string bytes;
    uint32_t cp;
    size_t taken;
  } cases[] = {
      {"ASCII", "A", 'A', 1},
      {"hiragana a", "\x82\xa0", 0x3042, 2},
      {"half-width katakana", "\xb1", 0xFF71, 1},
      {"bad trail takes only the lead", "\x82\x20", kTextNoChar, 1},
      {"lead split at the end", "\x82", kTextNoChar, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t cp = 0;
    EXPECT_EQ(textDecodeChar(kSjis, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &cp),
              c.taken);
    EXPECT_EQ(cp, c.cp);
    if (cp == kTextNoChar) continue;
    uint8_t out[kTextCharMax];
    ASSERT_EQ(textEncodeChar(kSjis, cp, out), c.taken);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.taken), c.bytes);
  }
  uint8_t out[kTextCharMax];
  EXPECT_EQ(textEncodeChar(kSjis, 0x1F600, out), 0u);  // an emoji has no Shift_JIS form
}

// ---- UTF-8 ------------------------------------------------------------------

constexpr TextCode kUtf8 = TextCode::kUtf8;

// Lengths at the edges of well-formed UTF-8: the shortest forms only, no
// surrogate, nothing past U+10FFFF; a byte of a broken sequence is one.
TEST(TextCodeUtf8, CharacterLengthsAtTheEdgesOfWellFormed) {
  const struct {
    const char* what;
    std::string bytes;
    size_t length;  // textCharLength and textStepLength
    size_t valid;   // textValidLength
  } cases[] = {
      {"ASCII", "A", 1, 1},
      {"two bytes, é", "\xc3\xa9x", 2, 2},
      {"three bytes, あ", "\xe3\x81\x82", 3, 3},
      {"four bytes, 😀", "\xf0\x9f\x98\x80", 4, 4},
      {"last code point", "\xf4\x8f\xbf\xbf", 4, 4},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 1, 0},
      {"overlong two bytes", "\xc0\xaf", 1, 0},
      {"overlong three bytes", "\xe0\x9f\xbf", 1, 0},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", 1, 0},
      {"surrogate", "\xed\xa0\x80", 1, 0},
      {"last before the surrogates", "\xed\x9f\xbf", 3, 3},
      {"stray trail", "\x80", 1, 0},
      {"lead before ASCII: the ASCII is not taken", "\xe3\x81" "a", 1, 0},
      {"cut by the end of the bytes", std::string("\xe3\x81\x82", 2), 1, 0},
      {"F5h never leads", "\xf5\x80\x80\x80", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* s = c.bytes.data();
    EXPECT_EQ(textCharLength(kUtf8, s, c.bytes.size()), c.length);
    EXPECT_EQ(textStepLength(kUtf8, s, c.bytes.size()), c.length);
    EXPECT_EQ(textValidLength(kUtf8, reinterpret_cast<const uint8_t*>(s), c.bytes.size()), c.valid);
  }
  EXPECT_EQ(textCharLength(kUtf8, "\xe3\x81"), 1u);  // the NUL ends the text, not the character
  EXPECT_EQ(textStepLength(kUtf8, "\xe3\x81\x82"), 3u);
}

// The display width of one character, as a terminal draws it.
TEST(TextCodeUtf8, WidthsFollowTheUnicodeData) {
  const struct {
    const char* what;
    const char* utf8;
    int narrow, wide;  // ambiguous characters narrow, wide
  } cases[] = {
      {"ASCII letter", "a", 1, 1},
      {"control stays one cell", "\x01", 1, 1},
      {"Latin letter with accent", "é", 1, 2},  // Latin-1 letters are ambiguous
      {"German sharp s", "ß", 1, 2},
      {"Cyrillic", "Р", 1, 2},         // ambiguous: wide only when asked
      {"Greek", "λ", 1, 2},
      {"Greek with tonos", "ά", 1, 1},  // outside the ambiguous set
      {"copyright", "©", 1, 1},
      {"left double quote", "“", 1, 2},
      {"plus-minus", "±", 1, 2},
      {"degree", "°", 1, 2},
      {"hiragana", "あ", 2, 2},
      {"kanji", "漢", 2, 2},
      {"simplified Chinese", "简", 2, 2},
      {"Hangul syllable", "한", 2, 2},
      {"fullwidth A", "Ａ", 2, 2},
      {"ideographic space", "　", 2, 2},
      {"half-width katakana", "ｱ", 1, 1},
      {"emoji", "😀", 2, 2},
      {"emoji in the BMP with emoji presentation", "⌚", 2, 2},
      {"text-presentation pictograph", "☺", 1, 1},
      {"unassigned code point of a CJK block", "\xf0\xaf\xbf\xbd", 2, 2},  // U+2FFFD
      {"Thai letter", "ก", 1, 1},
      {"Arabic letter", "ع", 1, 1},
      {"combining acute", "\xcc\x81", 0, 0},
      {"enclosing circle", "\xe2\x83\x9d", 0, 0},
      {"Thai vowel above", "\xe0\xb8\xb4", 0, 0},
      {"zero width space", "\xe2\x80\x8b", 0, 0},
      {"zero width joiner", "\xe2\x80\x8d", 0, 0},
      {"zero width non-joiner", "\xe2\x80\x8c", 0, 0},
      {"variation selector 16", "\xef\xb8\x8f", 0, 0},
      {"soft hyphen", "\xc2\xad", 0, 0},
      {"Hangul medial vowel", "\xe1\x85\xa1", 0, 0},
      {"Arabic number sign, drawn", "\xd8\x80", 1, 1},
      {"private use, ambiguous", "\xee\x80\x80", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t n = strlen(c.utf8);
    ASSERT_EQ(textCharLength(kUtf8, c.utf8, n), n);
    EXPECT_EQ(textCharWidth(kUtf8, c.utf8, n), c.narrow);
    EXPECT_EQ(textCharWidth(kUtf8, c.utf8, n, true), c.wide);
  }
  EXPECT_EQ(textCharWidth(kUtf8, "\xff", 1), 1);  // a byte that is no character
}

TEST(TextCodeUtf8, TextWidthsAndCuts) {
  const struct {
    const char* text;
    int narrow, wide;
  } widths[] = {
      {"café", 4, 5},
      {"Straße", 6, 7},
      {"한국어", 6, 6},
      {"Русский", 7, 14},
      {"e\xcc\x81", 1, 1},        // e and a combining acute: one column
      {"\xe3\x81\x82\x80z", 4, 4},  // a stray trail is one column
  };
  for (const auto& c : widths) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textWidth(kUtf8, c.text), c.narrow);
    EXPECT_EQ(textWidth(kUtf8, c.text, true), c.wide);
  }
  // Cuts are in bytes and fall between whole characters.
  EXPECT_EQ(textCutLength(kUtf8, "a한b", 3), 1u);
  EXPECT_EQ(textCutLength(kUtf8, "a한b", 4), 4u);
  EXPECT_EQ(textCutLength(kUtf8, "😀", 3), 0u);
}

std::vector<size_t> utf8StartsBackward(const char* s) {
  std::vector<size_t> at;
  for (size_t p = strlen(s); p > 0;) at.insert(at.begin(), p = textPrevChar(kUtf8, s, p));
  return at;
}
std::vector<size_t> utf8StartsForward(const char* s) {
  std::vector<size_t> at;
  for (size_t p = 0; s[p]; p = textNextChar(kUtf8, s, p)) at.push_back(p);
  return at;
}

// Stepping back, forward, and asking whether a byte starts a character
// all agree on where the characters of a UTF-8 text start.
TEST(TextCodeUtf8, StepsAgreeOnTheCharacterStarts) {
  const struct {
    const char* what;
    const char* text;
    std::vector<size_t> starts;
    // textStartsChar reads no byte after p, so a trail whose sequence
    // breaks only after it counts as claimed.
    bool askedAgrees = true;
  } cases[] = {
      {"ASCII", "ab", {0, 1}},
      {"mixed lengths", "aé한😀", {0, 1, 3, 6}},
      {"stray trails stand alone", "\x80\x80" "a", {0, 1, 2}},
      {"a lead cut short by ASCII", "\xe3\x81" "a", {0, 1, 2}, false},
      {"five trails after a lead of two", "\xc3\xa9\xa9\xa9", {0, 2, 3}},
      {"a surrogate's bytes, one by one", "\xed\xa0\x80", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8StartsBackward(c.text), c.starts);
    EXPECT_EQ(utf8StartsForward(c.text), c.starts);
    if (!c.askedAgrees) continue;
    const auto* t = reinterpret_cast<const unsigned char*>(c.text);
    std::vector<size_t> asked;
    for (size_t i = 0; c.text[i]; ++i)
      if (textStartsChar(kUtf8, t, t + i)) asked.push_back(i);
    EXPECT_EQ(asked, c.starts);
  }
  // A known start inside a character's trails is taken at its word.
  const auto* t = reinterpret_cast<const unsigned char*>("\xf0\x9f\x98\x80");
  EXPECT_TRUE(textStartsChar(kUtf8, t + 2, t + 2));
  EXPECT_FALSE(textStartsChar(kUtf8, t, t + 2));
}

TEST(TextCodeUtf8, WalkMarksLeadsAndTheirTrails) {
  const char* s = "a\xe3\x81\x82\x80";
  const int kinds[] = {kTextSingle, kTextFirst, kTextSecond, kTextSecond, kTextSingle};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(textByteKind(kUtf8, s, i), kinds[i]) << i;
}

TEST(TextCodeUtf8, ConvertsCharactersBothWays) {
  const struct {
    std::string bytes;
    uint32_t cp;
    size_t taken;
  } cases[] = {
      {"A", 'A', 1},
      {"\xc3\xa9", 0xE9, 2},
      {"\xed\x95\x9c", 0xD55C, 3},
      {"\xf0\x9f\x98\x80", 0x1F600, 4},
      {"\xed\xa0\x80", kTextNoChar, 1},
      {"\xc3", kTextNoChar, 1},
  };
  for (const auto& c : cases) {
    uint32_t cp = 0;
    EXPECT_EQ(textDecodeChar(kUtf8, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &cp),
              c.taken);
    EXPECT_EQ(cp, c.cp);
    if (cp == kTextNoChar) continue;
    uint8_t out[kTextCharMax];
    ASSERT_EQ(textEncodeChar(kUtf8, cp, out), c.taken);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.taken), c.bytes);
  }
  uint8_t out[kTextCharMax];
  EXPECT_EQ(textEncodeChar(kUtf8, 0xD800, out), 0u);
  EXPECT_EQ(textEncodeChar(kUtf8, 0x110000, out), 0u);
}

}  // namespace
