// Shell words written and read back: whatever a path holds comes back as
// the one word it was, and the reader stops where a shell would.
#include "common/shell_word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ShellWord, WrittenWordsReadBackWhole) {
  const char* texts[] = {"/home/u/.local/share/tabiro", "/home/my data/tabiro", "tab\there",
                         "it's", "''", "a\\b", "", "end "};
  for (const char* text : texts) {
    char line[128] = "-j ";
    ASSERT_TRUE(appendShellWord(text, line, sizeof line)) << text;
    ASSERT_LT(strlen(line) + 6, sizeof line);
    strcat(line, "/x -q");  // a word may go on after the quotes, and end at a blank
    char word[128];
    bool whole = false;
    const char* rest = takeShellWord(line + 3, word, sizeof word, &whole);
    EXPECT_TRUE(whole) << line;
    EXPECT_EQ(std::string(word), std::string(text) + "/x") << line;
    EXPECT_STREQ(rest, " -q") << line;
  }
}

TEST(ShellWord, ReadingStopsAndFailsAsAShellWould) {
  struct {
    const char* line;
    const char* word;
    const char* rest;
    bool whole;
  } cases[] = {
      {"plain rest", "plain", " rest", true},
      {"a\\ b c", "a b", " c", true},
      {"'a\\b' c", "a\\b", " c", true},  // no escape inside single quotes
      {"tab\tnext", "tab", "\tnext", true},
      {"'open quote", "open quote", "", false},
      {"trailing\\", "trailing\\", "", true},
      {"", "", "", true},
      {"a-word-longer-than-15 x", "a-word-longer-t", " x", false},
  };
  for (const auto& c : cases) {
    char word[16];
    bool whole = !c.whole;
    const char* rest = takeShellWord(c.line, word, sizeof word, &whole);
    EXPECT_STREQ(word, c.word) << c.line;
    EXPECT_STREQ(rest, c.rest) << c.line;
    EXPECT_EQ(whole, c.whole) << c.line;
  }
  char small[4] = "";
  EXPECT_FALSE(appendShellWord("abc", small, sizeof small));
  EXPECT_STREQ(small, "");
}

}  // namespace
