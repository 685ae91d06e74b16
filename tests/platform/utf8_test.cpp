/*
 * Checks UTF-8 decoding and encoding at the limits of each sequence length. Decoding returns the
 * number of bytes taken, or 0 with U+FFFD stored for an ill-formed start; utf8BadLength then tells
 * how many bytes one replacement covers.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  size_t length;     // 0: ill-formed
  uint32_t cp;
  size_t badLength;  // what one replacement stands for (ill-formed only)
};

// An ill-formed start counts as far as it could still have become a valid sequence: E3 81 counts 2
// and F0 9F 98 counts 3, but E0 80 counts 1, since 80 can never follow E0.
const DecodeCase kDecodes[] = {
    {"ASCII", "A", 1, 'A', 0},
    {"two bytes", "\xC3\xA9", 2, 0xE9, 0},
    {"three bytes", "\xE3\x81\x82", 3, 0x3042, 0},
    {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600, 0},
    {"last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 0},
    {"only the first sequence", "\xC3\xA9Z", 2, 0xE9, 0},
    {"stray continuation", "\x80", 0, 0xFFFD, 1},
    {"overlong two bytes", "\xC0\xAF", 0, 0xFFFD, 1},
    {"overlong three bytes", "\xE0\x80\xAF", 0, 0xFFFD, 1},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0xFFFD, 1},
    {"surrogate", "\xED\xA0\x80", 0, 0xFFFD, 1},
    {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0xFFFD, 1},
    {"lead F5", "\xF5\x80\x80", 0, 0xFFFD, 1},
    {"lead FF", "\xFF", 0, 0xFFFD, 1},
    {"cut three bytes", "\xE3\x81", 0, 0xFFFD, 2},
    {"cut four bytes", "\xF0\x9F\x98", 0, 0xFFFD, 3},
    {"broken in the middle", "\xE3\x81Z", 0, 0xFFFD, 2},
    {"broken after the lead", "\xE3Z", 0, 0xFFFD, 1},
};

TEST(Utf8, DecodesWellFormedAndRefusesTheRest) {
  for (const DecodeCase& c : kDecodes) {
    SCOPED_TRACE(c.what);
    const auto* s = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // Starting from 0 shows that U+FFFD is really stored on refusal.
    uint32_t cp = 0;
    EXPECT_EQ(utf8Decode(s, c.bytes.size(), &cp), c.length);
    EXPECT_EQ(cp, c.cp);
    if (c.length == 0) { EXPECT_EQ(utf8BadLength(s, c.bytes.size()), c.badLength); }
  }
}

TEST(Utf8, EncodeGivesTheShortestFormAndDecodesBack) {
  const struct {
    uint32_t cp;
    std::string bytes;
  } cases[] = {{0, std::string(1, '\0')}, {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},       {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"},
               {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    char out[4];
    int n = utf8Encode(c.cp, out);
    // The length must come from n: no terminator is relied on, and code point 0 is itself one zero
    // byte.
    EXPECT_EQ(std::string(out, size_t(n)), c.bytes);
    uint32_t back = 0;
    EXPECT_EQ(utf8Decode(reinterpret_cast<const unsigned char*>(out), size_t(n), &back), size_t(n));
    EXPECT_EQ(back, c.cp);
  }
}

}  // namespace
