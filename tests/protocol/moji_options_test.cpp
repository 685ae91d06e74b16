// moji's option rows: every option has a letter and no letter two
// options, so a word the browser writes cannot be read as another.
#include "protocol/moji_options.h"

#include <gtest/gtest.h>

#include <string>

TEST(MojiOptions, EveryOptionHasItsOwnLetter) {
  for (int o = 0; o < kMojiOptionCount; ++o) {
    char word[8];
    EXPECT_GE(mojiOptionWord(MojiOption(o), nullptr, word, sizeof word), 2) << o;
    const MojiOptionRow* row = mojiOptionFor(word[1]);
    ASSERT_NE(row, nullptr) << word;
    EXPECT_EQ(row->option, o) << word;
  }
  for (size_t i = 0; i < kMojiOptionRows; ++i)
    for (size_t j = i + 1; j < kMojiOptionRows; ++j)
      EXPECT_NE(kMojiOptions[i].letter, kMojiOptions[j].letter) << kMojiOptions[i].letter;
  EXPECT_EQ(mojiOptionFor('a'), nullptr);  // the reader raises the letter first
  EXPECT_EQ(mojiOptionFor('X'), nullptr);
}

TEST(MojiOptions, WordsAndTheirRoom) {
  struct { MojiOption option; const char* value; size_t size; int length; std::string word; } cases[] = {
      {kMojiBase, "http://h/a b", 64, 14, "/Bhttp://h/a b"},
      {kMojiWidth, "40", 8, 4, "/W40"},
      {kMojiAnchors, nullptr, 3, 2, "/A"},
      {kMojiAnchors, nullptr, 2, -1, ""},
      {kMojiEdits, "/w/x", 6, -1, ""},
  };
  for (const auto& c : cases) {
    char out[64] = "";
    EXPECT_EQ(mojiOptionWord(c.option, c.value, out, c.size), c.length) << c.word;
    if (c.length > 0) {
      EXPECT_EQ(out, c.word);
    }
  }
}
