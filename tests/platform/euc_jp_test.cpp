/*
 * Checks conversion between Shift_JIS and EUC-JP one character at a time, in both directions.
 * Fixed cases pin the edges of each direction, and a sweep over two-byte Shift_JIS feeds what
 * sjisToEucJp gives back into eucJpToSjis. A character with no counterpart gives length 0, which
 * the tables write as an empty string.
 */
#include "platform/euc_jp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string toEuc(const std::string& sjis) {
  // Two bytes hold the longest result: a JIS X 0208 pair, or SS2 (8Eh) and a half-width katakana.
  uint8_t out[2];
  size_t n = sjisToEucJp(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size(), out);
  return std::string(reinterpret_cast<char*>(out), n);
}

TEST(EucJp, ShiftJisCharacters) {
  const struct {
    const char* name;
    std::string sjis, euc;
  } cases[] = {
      {"ASCII", "a", "a"},
      {"first cell of row 1 (ideographic space)", "\x81\x40", "\xa1\xa1"},
      {"odd row, cell past 7Fh (division sign)", "\x81\x80", "\xa1\xe0"},
      {"even row (hiragana a)", "\x82\xa0", "\xa4\xa2"},
      {"lead past the katakana range", "\xe0\x40", "\xdf\xa1"},
      {"last standard cell, row 84", "\xea\xa4", "\xf4\xa6"},
      {"half-width katakana", "\xdf", "\x8e\xdf"},
      {"NEC row 13", "\x87\x40", ""},
      {"IBM extension", "\xfa\x40", ""},
      {"user-defined area", "\xf0\x40", ""},
      {"lead without a trail", "\x82", ""},
      {"bad trail 7Fh", "\x82\x7f", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toEuc(c.sjis), c.euc) << c.name;
}

// Every Shift_JIS character of JIS X 0208's rows comes back from its
// EUC-JP form unchanged, so both directions use the same row and cell.
TEST(EucJp, RoundTripsEveryStandardCharacter) {
  int converted = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const uint8_t sjis[2] = {uint8_t(lead), uint8_t(trail)};
      uint8_t euc[2], back[2];
      // A refused pair is skipped without a failure, so the count after the loops is what catches
      // a standard character wrongly refused.
      if (sjisToEucJp(sjis, 2, euc) != 2) continue;
      ++converted;
      // Row and cell are each offset by A0h: row 84 gives F4h, cell 94 gives FEh.
      ASSERT_TRUE(euc[0] >= 0xA1 && euc[0] <= 0xF4 && euc[1] >= 0xA1 && euc[1] <= 0xFE);
      size_t taken = 0;
      ASSERT_EQ(eucJpToSjis(euc, 2, back, &taken), 2u) << std::hex << lead << " " << trail;
      EXPECT_EQ(taken, 2u);
      EXPECT_EQ(back[0], sjis[0]);
      EXPECT_EQ(back[1], sjis[1]);
    }
  }
  EXPECT_EQ(converted, (8 + 69) * 94);  // rows 1-8 and 16-84, 94 cells each
}

TEST(EucJp, EucJpCharacters) {
  const struct {
    const char* name;
    std::string euc;
    std::string sjis;
    size_t taken;
  } cases[] = {
      {"kanji", "\xb4\xc1", "\x8a\xbf", 2},
      {"katakana after SS2", "\x8e\xb1", "\xb1", 2},
      {"JIS X 0212 after SS3", "\x8f\xb0\xa1", "", 3},
      {"cut short", "\xb4", "", 1},
      {"broken pair", "\xb4" "a", "", 1},
      {"row 13", "\xad\xa1", "", 2},
  };
  // The length taken matters even when nothing is converted: a broken pair takes 1 byte, which
  // leaves the "a" to be read next, while an SS3 character takes all 3.
  for (const auto& c : cases) {
    uint8_t out[2];
    size_t taken = 0;
    size_t n = eucJpToSjis(reinterpret_cast<const uint8_t*>(c.euc.data()), c.euc.size(), out, &taken);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.sjis) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

}  // namespace
