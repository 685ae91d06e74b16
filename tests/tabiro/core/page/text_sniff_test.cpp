// The look at a local file no rule names: text in any of the sets a text
// here is written in passes, a binary file does not.
#include "tabiro/core/page/text_sniff.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

bool looksLikeText(const std::string& bytes) {
  return bytesLookLikeText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(TextSniff, BytesByTheSetsTheyReadIn) {
  const struct {
    const char* what;
    std::string bytes;
    bool text;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "int main() {}\n", true},
      {"a NUL", std::string("ab\0cd", 5), false},
      {"UTF-16 without its mark", std::string("a\0b\0", 4), false},
      {"UTF-16LE with its mark", std::string("\xFF\xFE" "a\0", 4), true},
      {"UTF-16BE with its mark", std::string("\xFE\xFF\0a", 4), true},
      {"UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC", true},
      {"UTF-8 cut at the end", "a\xE6\x97", true},
      {"Shift_JIS", "\x93\xFA\x96\x7B", true},
      {"Shift_JIS lead byte at the end", "a\x93", true},
      {"Shift_JIS half-width kana", "\xB1\xB2\xB3", true},
      {"EUC-JP only (row 94)", "\xFE\xFE", true},
      {"Shift_JIS trail out of range", "\x81\x7F", false},
      {"bytes no set has", "\x80\x80", false},
      {"0xFF that is no mark", "\xFF\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeText(c.bytes), c.text) << c.what;
}

// Only the first kTextSniffBytes are looked at; a file that cannot be
// read is no text.
TEST(TextSniff, FileByItsFirstBytes) {
  ScratchDir dir;
  std::string window(kTextSniffBytes, 'a');
  EXPECT_TRUE(fileLooksLikeText(dir.write("late", window + '\0').c_str()));
  EXPECT_FALSE(fileLooksLikeText(dir.write("early", std::string("a\0", 2) + window).c_str()));
  EXPECT_FALSE(fileLooksLikeText(dir.at("missing").c_str()));
}

}  // namespace
