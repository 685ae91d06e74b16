/*
 * Checks how a definition file's encoding is recognised and how UTF-8 text is turned into
 * Shift_JIS. The first two tests call the detector and the converter directly on byte strings. The
 * rest write files and read them through the fixture, so that detection, conversion and parsing
 * are checked together by the display name, setting or line number that results.
 */
#include "tabiro/config/definition_code.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sjis.h"
#include "tests/tabiro/config/config_fixture.h"

namespace {

struct CodeCase {
  const char* what;
  std::string bytes;
  bool utf8;
};

const CodeCase kCodeCases[] = {
    {"ASCII reads the same either way: Shift_JIS", "[general]\n101 3\n", false},
    {"empty", "", false},
    {"Shift_JIS Japanese", sjis("; 日本語\n301 'PNG 画像'\n"), false},
    {"UTF-8 Japanese", "; 日本語\n301 'PNG 画像'\n", true},
    {"a byte-order mark, ASCII after it", "\xEF\xBB\xBF[general]\n", true},
    {"well-formed in both: Shift_JIS, the format's own", "301 '\xE3\x82\xA2'\n", false},
    {"ill-formed in both", "301 '\xFF\xFE'\n", false},
    {"UTF-8 cut short, a lone lead for Shift_JIS", "301 '\xE3\x81\x82\xE3\x81", false},
};

// The bytes E3 82 A2 show the tie: one character in UTF-8, but also a pair and a half-width kana
// in Shift_JIS, so the answer is Shift_JIS.
TEST(DefinitionCode, UtfEightOnlyByABomOrWhenShiftJisCannotReadIt) {
  for (const CodeCase& c : kCodeCases)
    EXPECT_EQ(definitionTextIsUtf8(c.bytes.data(), c.bytes.size()), c.utf8) << c.what;
}

struct ConvertCase {
  const char* what;
  std::string utf8, sjis;
};

TEST(DefinitionCode, ConvertsInPlaceWithoutTheBom) {
  const ConvertCase cases[] = {
      {"Japanese", "301 'PNG 画像'\r\n", sjis("301 'PNG 画像'\r\n")},
      {"the mark dropped", "\xEF\xBB\xBF[general]\n", "[general]\n"},
      {"half-width kana grows no longer", "ｶﾅ", "\xB6\xC5"},
      {"no Shift_JIS form", "a\xF0\x9F\x98\x80z", "a?z"},
      {"ill-formed bytes", "a\xE6\x97z\xFF", "a?z?"},
      {"a NUL is a byte like any", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const ConvertCase& c : cases) {
    std::string bytes = c.utf8;
    size_t n = definitionUtf8ToShiftJis(bytes.data(), bytes.size());
    // The converter returns the new length and leaves the buffer's size alone, so what lies past n
    // is left over and must be cut off before comparing.
    EXPECT_EQ(bytes.substr(0, n), c.sjis) << c.what;
  }
}

class DefinitionCodeFileTest : public ConfigTest {};

// The file is walked in blocks: a character across the end of one is
// judged whole, in either reading.
TEST_F(DefinitionCodeFileTest, AUtfEightFileIsReadAsItsShiftJis) {
  // The name starts 29 + pad bytes into the file, so neighbouring pads move its characters by one
  // byte against a block's edge.
  for (size_t pad : {0, 500, 509, 510, 511, 1020}) {
    // Without a fresh configuration the name stored by an earlier pad could satisfy this one's
    // check.
    FreshConfiguration fresh;
    std::string file = "[mediatype image/png]\n;" + std::string(pad, 'x') + "\n301 '画像'\n";
    int code;
    ASSERT_EQ(read(file, &code), 0) << pad << " " << code;
    EXPECT_EQ(std::string(displayName(findMediaType("image/png"))), sjis("画像")) << pad;
  }
}

TEST_F(DefinitionCodeFileTest, AShiftJisFileIsReadAsItStands) {
  for (size_t pad : {0, 509, 510, 511}) {
    FreshConfiguration fresh;
    std::string file = sjis("[mediatype image/png]\n;" + std::string(pad, 'x') + "\n301 '画像'\n");
    int code;
    ASSERT_EQ(read(file, &code), 0) << pad;
    EXPECT_EQ(std::string(displayName(findMediaType("image/png"))), sjis("画像")) << pad;
  }
}

// A UTF-8 file's faults are on the lines the user sees in the editor.
TEST_F(DefinitionCodeFileTest, LinesOfAUtfEightFileKeepTheirNumbers) {
  int code;
  EXPECT_EQ(read("\xEF\xBB\xBF; 日本語\n[general]\n\n300 '代理\n101 x\n", &code), 5);
  EXPECT_EQ(code, kDefSyntax);
  const std::string proxy = sjis("代理");
  EXPECT_EQ(probe("s300"), "'" + proxy + "'");
}

}  // namespace
