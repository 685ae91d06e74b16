// The conversion of the programs' UTF-8 text tables to CP932.
#include "platform/text_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"
#include "support/host_code.h"

namespace {

TEST(Utf8ToCp932, Characters) {
  const struct {
    const char* utf8;
    std::string cp932;
  } cases[] = {
      {"plain %s\n", "plain %s\n"},
      {"ソ表能", "\x83\x5c\x95\x5c\x94\x5c"},  // trail bytes 5Ch stay trail bytes
      {"ｱ「。」", "\xb1\x81\x75\x81\x42\x81\x76"},
      {"\xF0\x9F\x98\x80x", "?x"},  // no CP932 form
      {"a\xE3\x81" "b", "a?b"},     // a broken sequence
      {"\x80z", "?z"},              // a stray continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    char out[32];
    size_t n = utf8ToCp932(c.utf8, out, sizeof out);
    EXPECT_EQ(std::string(out), c.cp932);
    EXPECT_EQ(n, c.cp932.size());
  }
}

TEST(Utf8ToCp932, CutsBeforeACharacterThatDoesNotFit) {
  char out[4];
  EXPECT_EQ(utf8ToCp932("aあい", out, sizeof out), 3u);
  EXPECT_EQ(std::string(out), "a\x82\xa0");
  EXPECT_EQ(utf8ToCp932("abc", out, 1), 0u);
  EXPECT_EQ(out[0], '\0');
}

constexpr TextRow kRows[] = {
    {7, "メモリが足りません。"},
    {2, ""},
    {40, "%s が読めません"},
};

TEST(HostTexts, RowsByNumber) {
  static const HostTexts<kRows> texts;
  EXPECT_EQ(std::string(texts(7)),
            "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42");
  EXPECT_EQ(std::string(texts(2)), "");
  EXPECT_EQ(std::string(texts(40)), "%s \x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1");
  EXPECT_STREQ(texts(3), "");  // no such row
}

// Under a UTF-8 host code the rows are handed out as written; the table
// follows a change of the code.
TEST(HostTexts, RowsInTheHostsCode) {
  static const HostTexts<kRows> texts;
  {
    HostCodeScope utf8(TextCode::kUtf8);
    EXPECT_EQ(std::string(texts(7)), "メモリが足りません。");
    EXPECT_EQ(std::string(texts(40)), "%s が読めません");
  }
  EXPECT_EQ(std::string(texts(40)), "%s \x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1");
}

TEST(Utf8ToHostText, Utf8IsCutBetweenCharacters) {
  HostCodeScope utf8(TextCode::kUtf8);
  char out[5];
  EXPECT_EQ(utf8ToHostText("aé한", out, sizeof out), 3u);
  EXPECT_EQ(std::string(out), "aé");
}

}  // namespace

namespace {

// The definition file's Shift_JIS shown in the host's code: as it is
// under Shift_JIS, converted under UTF-8, always cut between characters.
TEST(Cp932ToHostText, EachHostCode) {
  const struct {
    TextCode code;
    const char* sjis;
    size_t size;
    std::string shown;
  } cases[] = {
      {TextCode::kUtf8, "PDF \x95\xb6\x8f\x91", 32, "PDF 文書"},
      {TextCode::kUtf8, "\x83\x5c\xb1", 32, "ソｱ"},     // a 5Ch trail, a half-width kana
      {TextCode::kUtf8, "a\x82", 32, "a?"},              // a lead without its trail
      {TextCode::kUtf8, "a\x95\xb6", 4, "a"},            // 文 takes three bytes, room for two
      {TextCode::kShiftJis, "PDF \x95\xb6\x8f\x91", 32, "PDF \x95\xb6\x8f\x91"},
      {TextCode::kShiftJis, "a\x95\xb6", 3, "a"},        // never half a pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    HostCodeScope scope(c.code);
    char out[32];
    EXPECT_EQ(cp932ToHostText(c.sjis, out, c.size), c.shown.size());
    EXPECT_EQ(std::string(out), c.shown);
  }
}

}  // namespace
