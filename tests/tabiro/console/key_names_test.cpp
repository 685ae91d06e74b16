/*
 * Checks the table of key names in both directions, and its form: ordered by key number, no name
 * twice, and an end entry holding kNoKey.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tabiro/console/key_names.h"

namespace {

TEST(KeyNamesTest, NamesGiveTheirKeyNumbers) {
  // Two names may share a key, as ";" and "SEMICOLON" do. "F" and "T" are the letter keys, not
  // beginnings of longer names.
  struct { const char* name; uint8_t key; } cases[] = {
      {"ESC", 0x00}, {"1", 0x01}, {"0", 0x0A}, {"\\", 0x0D}, {"TAB", 0x0F},
      {"[", 0x1B}, {"RETURN", 0x1C}, {";", 0x26}, {"SEMICOLON", 0x26}, {"]", 0x28},
      {"_", 0x33}, {"SPACE", 0x34}, {"ROLLUP", 0x36}, {"LEFT", 0x3B}, {"<--", 0x3B},
      {"RIGHT", 0x3C}, {"-->", 0x3C}, {"HELP", 0x3F}, {"T-", 0x40}, {"T.", 0x50},
      {"NFER", 0x51}, {"VF5", 0x56}, {"F1", 0x62}, {"F10", 0x6B}, {"TRETURN", 0x79},
      {"ZENKAKU", 0x7B},
      // Not names: case matters, no trimming, nothing partial.
      {"left", kNoKey}, {"Esc", kNoKey}, {"", kNoKey}, {"F11", kNoKey}, {" ESC", kNoKey},
      {"F", 0x20}, {"T", 0x14},
  };
  for (const auto& c : cases) EXPECT_EQ(keyNumberForName(c.name), c.key) << c.name;
}

TEST(KeyNamesTest, TableShape) {
  int n = 0;
  std::set<std::string> names;
  for (; kKeyNames[n].key != kNoKey; ++n) {
    // Equal neighbours are allowed because synonyms share a number, such as the two names of 0x3B.
    if (n > 0) { EXPECT_LE(kKeyNames[n - 1].key, kKeyNames[n].key) << kKeyNames[n].name; }
    // insert reports false in second when the name was there before.
    EXPECT_TRUE(names.insert(kKeyNames[n].name).second) << kKeyNames[n].name;
  }
  EXPECT_EQ(n, 103);
  // Keys without a name.
  for (uint8_t key : {0x57, 0x61, 0x6C, 0x78, 0x7C, 0x80})
    EXPECT_EQ(keyNameForNumber(key), nullptr) << int(key);
  // Of "LEFT" and "<--", the search by number gives "LEFT".
  EXPECT_STREQ(keyNameForNumber(0x3B), "LEFT");
}

}  // namespace
