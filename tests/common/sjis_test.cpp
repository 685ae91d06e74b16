#include "common/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KindCase {
  const char* s;
  const char* kinds;  // one digit per byte
};

const KindCase kKinds[] = {
    {"\x8a\xbf" "A", "120"},          // kanji, then A
    {"\xb1\xb2", "00"},               // half-width katakana
    {"\x83\x5c\x5c", "120"},          // ソ then a real backslash
    {"\x80\x40", "12"},               // 0x80 is a first byte here
    {"\x81\x20\x81", "101"},          // broken pair: the space is single
    {"\xfd\x81\x81\x81", "0121"},     // 0xFD single; pairs restart after it
    {"\xe0\xfc\xfc", "121"},
};

TEST(SjisByteKind, FollowsThePairsFromTheStart) {
  for (const KindCase& c : kKinds) {
    std::string s = c.s;
    for (size_t i = 0; i < s.size(); ++i)
      EXPECT_EQ(c.kinds[i] - '0', sjisByteKind(s.c_str(), i)) << c.kinds << " at " << i;
  }
}

TEST(SjisToJis, StandardConversion) {
  struct { unsigned lead, trail, jis; } cases[] = {
      {0x81, 0x40, 0x2121}, {0x82, 0xa0, 0x2422}, {0x88, 0x9f, 0x3021},
      {0x83, 0x5c, 0x253d}, {0x9f, 0xfc, 0x5e7e}, {0xe0, 0x40, 0x5f21},
      {0xea, 0xa4, 0x7426}, {0x81, 0x7e, 0x215f}, {0x81, 0x80, 0x2160},
  };
  for (auto& c : cases)
    EXPECT_EQ(c.jis, sjisToJis(c.lead, c.trail)) << std::hex << c.lead << c.trail;
}

struct EditCase {
  const char* in;
  char from, to;
  const char* out;
  size_t changed;
};

// ソ (83h 5Ch) and the kanji 8Ch 7Ch carry a backslash and a bar as second byte.
const EditCase kEdits[] = {
    {"c:\\doc\\\x83\x5c\\a.htm", '\\', '/', "c:/doc/\x83\x5c/a.htm", 3},
    {"/c|/\x8c\x7c|", '|', ':', "/c:/\x8c\x7c:", 2},
    {"\xb1\x5c", '\\', '/', "\xb1/", 1},  // half-width kana is single
    {"", '\\', '/', "", 0},
};

TEST(SjisReplaceByte, LeavesSecondBytesAlone) {
  for (const EditCase& c : kEdits) {
    std::string s = c.in;
    EXPECT_EQ(c.changed, sjisReplaceByte(s.data(), c.from, c.to)) << c.in;
    EXPECT_EQ(c.out, s);
  }
}

TEST(SjisEndsWithByte, SecondByteIsNotASeparator) {
  struct { const char* s; bool want; } cases[] = {
      {"dir\\", true}, {"\x83\x5c", false}, {"a\x83\x5c\\", true},
      {"", false}, {"\x80\x5c", false}, {"x/", false},
  };
  for (auto& c : cases) EXPECT_EQ(c.want, sjisEndsWithByte(c.s, '\\')) << c.s;
}

}  // namespace
