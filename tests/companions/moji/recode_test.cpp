// moji's one iconv loop: what becomes of a sequence the converter cannot
// take, a character cut at a piece's end, the shift state at the end and
// output longer than the loop's buffer.
#include "companions/moji/recode.h"

#include <gtest/gtest.h>

#include <string>

#include "companions/moji/textcode.h"

namespace {

struct Converter {
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd;
};

size_t utf8Character(const char* in, size_t left) {
  uint32_t cp;
  return readUtf8(in, left, &cp);
}

}  // namespace

TEST(Recode, UnreadableSequencesAreMarkedAndPassed) {
  struct {
    const char *to, *from, *in, *mark;
    bool wholeCharacter;
    const char* out;
  } cases[] = {
      // é is two bytes ASCII cannot hold: one mark when the skip takes a
      // character, one per byte when it takes a byte.
      {"ASCII", "UTF-8", "a\xC3\xA9" "b", "?", true, "a?b"},
      {"ASCII", "UTF-8", "a\xC3\xA9" "b", "?", false, "a??b"},
      {"UTF-8", "EUC-JP", "x\xA4\xA2\xFFy", "\xEF\xBF\xBD", false, "x\xE3\x81\x82\xEF\xBF\xBDy"},
      {"UTF-8", "EUC-JP", "\xFF\xFF", "*", false, "**"},
  };
  for (const auto& c : cases) {
    Converter conv(c.to, c.from);
    ASSERT_TRUE(conv.ok()) << c.to << " " << c.from;
    Recoding how{c.mark};
    if (c.wholeCharacter) how.badLength = utf8Character;
    std::string out;
    EXPECT_EQ(recode(conv.cd, c.in, strlen(c.in), how, &out), 0u);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// A lead byte at the end of a piece waits for the next piece when asked,
// else it is marked like any unreadable byte.
TEST(Recode, CharacterCutAtTheEnd) {
  Converter conv("UTF-8", "EUC-JP");
  ASSERT_TRUE(conv.ok());
  const char piece[] = "a\xA4";
  Recoding keep{"?"};
  keep.keepCut = true;
  std::string out;
  EXPECT_EQ(recode(conv.cd, piece, 2, keep, &out), 1u);
  EXPECT_EQ(out, "a");
  Recoding mark{"?"};
  out.clear();
  EXPECT_EQ(recode(conv.cd, piece, 2, mark, &out), 0u);
  EXPECT_EQ(out, "a?");
}

TEST(Recode, ShiftStateClosedAtTheEnd) {
  const std::string a = "\xE3\x81\x82";  // あ
  Converter whole("ISO-2022-JP", "UTF-8");
  ASSERT_TRUE(whole.ok());
  std::string out;
  recode(whole.cd, a.data(), a.size(), Recoding{"?"}, &out);
  EXPECT_EQ(out, "\x1B$B$\"\x1B(B");
  Converter pieces("ISO-2022-JP", "UTF-8");
  Recoding open{"?"};
  open.closeState = false;
  out.clear();
  recode(pieces.cd, a.data(), a.size(), open, &out);
  EXPECT_EQ(out, "\x1B$B$\"");
  recode(pieces.cd, "", 0, Recoding{"?"}, &out);  // the last, empty piece
  EXPECT_EQ(out, "\x1B$B$\"\x1B(B");
}

// Output past the loop's buffer comes whole, each piece through the
// cleaning step.
TEST(Recode, OutputLongerThanTheBuffer) {
  Converter conv("UTF-16LE", "UTF-8");
  ASSERT_TRUE(conv.ok());
  std::string in(40000, 'q');
  Recoding how{"?"};
  static int pieces;
  pieces = 0;
  how.clean = [](const char* bytes, size_t n, std::string* out) {
    if (n) ++pieces;
    out->append(bytes, n);
  };
  std::string out;
  EXPECT_EQ(recode(conv.cd, in.data(), in.size(), how, &out), 0u);
  ASSERT_EQ(out.size(), 80000u);
  EXPECT_EQ(out.find_first_not_of(std::string("q\0", 2)), std::string::npos);
  EXPECT_GT(pieces, 1);
}
