// The shared byte helpers: hex digits, %XX escapes and ASCII case, on the
// bytes where a hand-written test goes wrong (the neighbours of the
// ranges, and Shift_JIS lead bytes that a bit trick would change).
#include "common/bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/memory.h"

// The rejected bytes sit right outside the accepted ranges: '/' and ':' around the digits, '@' and
// 'G' around A-F, '`' and 'g' around a-f. 0xC1 and 0xE6 are 'A' and 'f' with the top bit set, so a
// helper that masked to seven bits would fail here.
TEST(Bytes, HexValues) {
  struct { unsigned char c; int value; bool upper; } cases[] = {
      {'0', 0, true},   {'9', 9, true},   {'A', 10, true},  {'F', 15, true},
      {'a', 10, false}, {'f', 15, false}, {'/', -1, false}, {':', -1, false},
      {'@', -1, false}, {'G', -1, false}, {'`', -1, false}, {'g', -1, false},
      {0x00, -1, false}, {0xC1, -1, false}, {0xE6, -1, false}, {0xFF, -1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexValue(c.c), c.value) << int(c.c);
    EXPECT_EQ(isHexDigit(c.c), c.value >= 0) << int(c.c);
    // The upper column is true for the digits too: only a-f separates this test from isHexDigit.
    EXPECT_EQ(isUpperHexDigit(c.c), c.upper) << int(c.c);
  }
}

TEST(Bytes, PercentEscapesWrittenAndRead) {
  struct { unsigned char byte; const char* escape; } written[] = {
      {0x00, "%00"}, {0x0A, "%0A"}, {0x20, "%20"}, {0x7F, "%7F"}, {0xAB, "%AB"}, {0xFF, "%FF"},
  };
  for (const auto& c : written) {
    // Three characters and the terminator; the returned 3 leaves the terminator out.
    char out[4] = "";
    EXPECT_EQ(percentEscape(c.byte, out), 3u);
    EXPECT_STREQ(out, c.escape);
    EXPECT_EQ(percentEscapedByte(c.escape), c.byte) << c.escape;
  }
  // Only an escape at the very start counts: "%e6%97" gives 0xE6 and leaves the rest, while "%%41"
  // gives -1 because the reader does not look ahead for a later '%'.
  struct { const char* text; int byte; } read[] = {
      {"%4a", 0x4A}, {"%e6%97", 0xE6}, {"%", -1}, {"%4", -1}, {"%G1", -1},
      {"%1G", -1},   {"41", -1},       {"", -1},  {"%%41", -1},
  };
  for (const auto& c : read) EXPECT_EQ(percentEscapedByte(c.text), c.byte) << c.text;
}

// An escape cut short at the end of a block reads nothing past its NUL.
TEST(Bytes, EscapeCutShortReadsNoFurther) {
  // A heap block of the exact size puts any read past the NUL outside the allocation, where a
  // memory checker can report it.
  std::unique_ptr<char[]> cut(new char[2]{'%', '\0'});
  EXPECT_EQ(percentEscapedByte(cut.get()), -1);
  std::unique_ptr<char[]> half(new char[3]{'%', 'A', '\0'});
  EXPECT_EQ(percentEscapedByte(half.get()), -1);
}

TEST(Bytes, EscapesIntoABuilder) {
  TextBuilder b;
  builderPutEscape(&b, 0xE6);
  builderPutEscape(&b, '#');
  char* text = builderTake(&b);
  EXPECT_STREQ(text, "%E6%23");
  // The text taken from the builder belongs to the caller, who releases it with hostFree.
  hostFree(text);
}

TEST(Bytes, AsciiCaseOnlyForLetters) {
  struct { char c, lower, upper; bool letter; } cases[] = {
      {'A', 'a', 'A', true},   {'Z', 'z', 'Z', true},   {'a', 'a', 'A', true},
      {'z', 'z', 'Z', true},   {'@', '@', '@', false},  {'[', '[', '[', false},
      {'`', '`', '`', false},  {'{', '{', '{', false},  {'0', '0', '0', false},
      {'\xC1', '\xC1', '\xC1', false}, {'\xE1', '\xE1', '\xE1', false},
      {'\x81', '\x81', '\x81', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asciiLower(c.c), c.lower) << int(uint8_t(c.c));
    EXPECT_EQ(asciiUpper(c.c), c.upper) << int(uint8_t(c.c));
    EXPECT_EQ(isAsciiLetter(uint8_t(c.c)), c.letter) << int(uint8_t(c.c));
  }
  // The counter is an int because a uint8_t would wrap to 0 and never reach 256.
  for (int d = 0; d < 256; ++d) EXPECT_EQ(isAsciiDigit(uint8_t(d)), d >= '0' && d <= '9') << d;
}

// Only the first n bytes count: "abc" and "abd" agree for n = 2 and differ for n = 3, and n = 0
// makes even "x" and "y" agree. '@' and '`' differ by just the 0x20 bit, as 'A' and 'a' do, yet
// must not match.
TEST(Bytes, SameAsciiCase) {
  struct { const char *a, *b; size_t n; bool same; } cases[] = {
      {"HTTP", "http", 4, true},   {"FiLe:", "fIlE:", 5, true}, {"abc", "abd", 3, false},
      {"abc", "abd", 2, true},     {"@[", "`{", 2, false},       {"\xC1", "\xE1", 1, false},
      {"x", "y", 0, true},
  };
  for (const auto& c : cases) EXPECT_EQ(sameAsciiCase(c.a, c.b, c.n), c.same) << c.a << " " << c.b;
}
