/*
 * Checks the way from a page's bytes to text: which character set is chosen and on what evidence,
 * what the meta prescan finds, and what the decode makes of good and bad bytes. Sample pages are
 * UTF-8 literals turned into the wanted set by encode, usually behind an ASCII meta tag. Whole
 * renderings are converted back to UTF-8 before they are compared. The last test ties the shortcut
 * for pages already in clean UTF-8 to the real decode, so the two cannot drift apart.
 */
#include "companions/moji/charset.h"

#include <gtest/gtest.h>

#include "companions/moji/moji_check_helper.h"

namespace {

// Long enough for the detector to tell the sets apart by their bytes. The case with only three
// half-width katakana shows the other side: there the declared set is kept.
const std::string kJapanese =
    "<p>日本語の文章です。文字コードを正しく判定できるように、ある程度の長さの文を書いておきます。"
    "カタカナ、ひらがな、漢字が混ざっています。</p>";

// The source says what settled the choice: a byte-order mark, the meta tag, the bytes themselves,
// the detector or the default. It is checked too, since the right set can be reached for the wrong
// reason.
struct ChoiceCase {
  const char* name;
  std::string bytes;
  Charset kind;
  const char* source;
};

// A declaration is a claim that the bytes can overrule. A page declared shift_jis whose bytes are
// UTF-8 is taken as UTF-8 from "bytes", while one declared utf-8 with a single stray E9 stays
// UTF-8 from "meta".
TEST(Charset, ChoosesTheSetThePageIsIn) {
  const ChoiceCase cases[] = {
      {"utf-8 bom", "\xEF\xBB\xBF<p>x", Charset::Utf8, "bom"},
      {"utf-16 bom", "\xFF\xFE<\0p\0", Charset::Utf16Le, "bom"},
      {"meta charset", "<meta charset=\"shift_jis\">" + encode(kJapanese, "CP932"), Charset::Cp932, "meta"},
      {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">" +
                         encode(kJapanese, "EUC-JP"), Charset::EucJp, "meta"},
      {"meta inside a comment is not read", "<!-- <meta charset=euc-jp> -->" + encode(kJapanese, "CP932"),
       Charset::Cp932, "detector"},
      {"undeclared utf-8", kJapanese, Charset::Utf8, "bytes"},
      {"undeclared shift_jis", encode(kJapanese, "CP932"), Charset::Cp932, "detector"},
      {"undeclared euc-jp", encode(kJapanese, "EUC-JP"), Charset::EucJp, "detector"},
      {"undeclared iso-2022-jp", encode(kJapanese, "ISO-2022-JP"), Charset::Iso2022Jp, "bytes"},
      {"declared shift_jis, bytes utf-8", "<meta charset=shift_jis>" + kJapanese, Charset::Utf8, "bytes"},
      {"declared utf-8, bytes euc-jp", "<meta charset=utf-8>" + encode(kJapanese, "EUC-JP"), Charset::EucJp, "bytes"},
      {"declared utf-8, a stray byte", "<meta charset=utf-8><p>caf\xE9", Charset::Utf8, "meta"},
      {"declared latin-1, bytes shift_jis", "<meta charset=iso-8859-1>" + encode(kJapanese, "CP932"),
       Charset::Cp932, "detector"},
      {"short half-width katakana kept as declared", "<meta charset=shift_jis><p>\xB1\xB2\xB3", Charset::Cp932, "meta"},
      {"plain ascii", "<p>hello", Charset::Utf8, "default"},
  };
  for (const ChoiceCase& c : cases) {
    CharsetChoice got = chooseCharset(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.kind)) << c.name << " got " << got.name;
    EXPECT_STREQ(got.source, c.source) << c.name;
  }
}

// The name comes back as the page spells it, so x-sjis is not yet mapped to a set. A content
// attribute counts only beside http-equiv; without it the result is empty. The 23 is the length of
// the literal.
TEST(Charset, PrescanReadsMetaForms) {
  EXPECT_EQ(prescanMeta("<META CHARSET='EUC-JP'>", 23), "EUC-JP");
  std::string equiv = "<meta content=\"text/html;charset=x-sjis\" http-equiv=\"content-type\">";
  EXPECT_EQ(prescanMeta(equiv.data(), equiv.size()), "x-sjis");
  std::string noEquiv = "<meta content=\"charset=x-sjis\">";
  EXPECT_EQ(prescanMeta(noEquiv.data(), noEquiv.size()), "");
  // A '>' inside an ISO-2022-JP double-byte run is no tag end.
  std::string jis = "\x1B$B>?\x1B(B<meta charset=iso-2022-jp>";
  EXPECT_EQ(prescanMeta(jis.data(), jis.size()), "iso-2022-jp");
}

// Every set comes out as the same text; what cannot be read becomes one
// geta mark and the rest still comes through.
TEST(Charset, EverySetRendersTheSameText) {
  const std::string text = "<p>丸①髙～カタカナ ｶﾀｶﾅ “quote”</p>";
  const std::string expected = "丸①髙～カタカナ ｶﾀｶﾅ “quote”\n";
  for (const char* code : {"UTF-8", "CP932", "EUC-JP-MS"}) {
    // The encoder needs EUC-JP-MS because ① and 髙 lie outside plain EUC-JP, but a page would
    // declare that set as euc-jp.
    std::string page = std::string("<meta charset=") + (std::string(code) == "EUC-JP-MS" ? "euc-jp" : code) + ">" +
                       encode(text, code);
    EXPECT_EQ(toUtf8(renderPage(page)), expected) << code;
  }
  EXPECT_EQ(toUtf8(renderPage("<meta charset=iso-2022-jp>" + encode("<p>漢字とかな", "ISO-2022-JP"))), "漢字とかな\n");
}

// A broken sequence must not swallow the byte after it: E3 81 followed by "c" gives one mark and
// then "c", and 82 followed by a blank gives a mark and keeps the blank. The literals are split so
// that the letter after a hex escape is not read as part of it.
TEST(Charset, BadBytesBecomeGetaAndTheRestSurvives) {
  EXPECT_EQ(toUtf8(renderPage("<meta charset=utf-8><p>a\xFF" "b\xE3\x81" "c")), "a〓b〓c\n");
  EXPECT_EQ(toUtf8(renderPage("<meta charset=shift_jis><p>\x82\xA0\x82\x20x")), "あ〓 x\n");
  std::string euc = "<meta charset=euc-jp><p>" + encode("かな", "EUC-JP") + "\xA4" "z";
  EXPECT_EQ(toUtf8(renderPage(euc)), "かな〓z\n");
}

TEST(Charset, ByteOrderMarkIsNotText) {
  EXPECT_EQ(toUtf8(renderPage("\xEF\xBB\xBF<p>x")), "x\n");
  std::string utf16 = encode("<p>日本", "UTF-16LE");
  EXPECT_EQ(toUtf8(renderPage("\xFF\xFE" + utf16)), "日本\n");
}

// The set is given directly instead of being chosen from the bytes, so each case tests the
// shortcut alone. The third value in the byte-order mark case is the mark's length, 3.
struct AsItIsCase {
  const char* name;
  CharsetChoice set;
  std::string bytes;
  bool asItIs;
};

// A page taken as its own UTF-8 must be exactly what the decode makes of
// it; one with anything to clean must go through the decode.
TEST(Charset, PageIsItsOwnUtf8OnlyWhenTheDecodeChangesNothing) {
  const CharsetChoice utf8{Charset::Utf8, "UTF-8"};
  const std::string ascii = "<p>a page of plain ASCII, longer than a word</p>";
  // The two codes near the end mark the edge of the placeholder range: F4 8F BF B0 is U+10FFF0,
  // which the decode changes, and F4 8F BF BE is U+10FFFE, which it leaves alone.
  const AsItIsCase cases[] = {
      {"plain ascii", utf8, ascii, true},
      {"japanese", utf8, kJapanese, true},
      {"empty", utf8, "", true},
      {"a bad byte past the first words", utf8, ascii + "\xFF" + ascii, false},
      {"a sequence cut at the end", utf8, ascii + "\xE3\x81", false},
      {"a stray nul", utf8, ascii + std::string(1, '\0') + "x", false},
      {"a placeholder code", utf8, "<p>\xF4\x8F\xBF\xB0" "1", false},
      {"a code past the placeholders", utf8, "<p>\xF4\x8F\xBF\xBE", true},
      {"byte-order mark", CharsetChoice{Charset::Utf8, "UTF-8", 3}, "\xEF\xBB\xBF" + ascii, false},
      {"another set", CharsetChoice{Charset::Cp932, "CP932"}, ascii, false},
  };
  for (const AsItIsCase& c : cases) {
    EXPECT_EQ(decodesAsItIs(c.set, c.bytes.data(), c.bytes.size()), c.asItIs) << c.name;
    std::string decoded;
    ASSERT_EQ(decodeToUtf8(c.set, c.bytes.data(), c.bytes.size(), &decoded), 0) << c.name;
    // For UTF-8 the answer is checked both ways: yes means the decode gives the same bytes, no
    // means it gives different ones. Another set is not compared, because ASCII text in CP932
    // decodes to the same bytes although the answer is no.
    if (c.asItIs) {
      EXPECT_EQ(decoded, c.bytes) << c.name;
    } else if (c.set.kind == Charset::Utf8) {
      EXPECT_NE(decoded, c.bytes) << c.name;
    }
  }
}

}  // namespace
