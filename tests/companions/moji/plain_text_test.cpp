#include "companions/moji/plain_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "companions/moji/moji_check_helper.h"
#include "support/scratch_dir.h"

namespace {

const std::string kText =
    "日本語のテキストです。文字コードを正しく判定できるように、ある程度の長さの文を書きます。\n"
    "カタカナ、ひらがな、漢字。\tタブ\r\n";

// The text converted in one piece, or cut in two at `cut`.
std::string convert(const CharsetChoice& cs, const std::string& bytes, size_t cut = std::string::npos,
                    OutputCode output = OutputCode::ShiftJis) {
  TextConverter c;
  EXPECT_TRUE(c.open(cs, output));
  std::string out;
  if (cut > bytes.size()) cut = bytes.size();
  c.convert(bytes.data(), cut, false, &out);
  c.convert(bytes.data() + cut, bytes.size() - cut, true, &out);
  return out;
}

struct SetCase {
  const char* what;
  std::string bytes;
  const char* declared;
  Charset kind;
};

TEST(PlainText, SetOfATextFromItsMarkItsDeclarationAndItsBytes) {
  const SetCase cases[] = {
      {"UTF-8 bytes", kText, "", Charset::Utf8},
      {"EUC-JP bytes", encode(kText, "EUC-JP"), "", Charset::EucJp},
      {"ISO-2022-JP bytes", encode(kText, "ISO-2022-JP"), "", Charset::Iso2022Jp},
      {"Shift_JIS bytes", encode(kText, "CP932"), "", Charset::Cp932},
      {"ASCII alone is paged as it is", "plain ASCII\tonly\n", "", Charset::Cp932},
      {"a <meta> in a text is text", "<meta charset=\"euc-jp\">\nASCII\n", "", Charset::Cp932},
      {"declared EUC-JP", encode(kText, "EUC-JP"), "EUC-JP", Charset::EucJp},
      {"declared UTF-8 on ASCII", "ASCII\n", "utf-8", Charset::Utf8},
      {"a declaration yields to bytes plainly UTF-8", kText, "euc-jp", Charset::Utf8},
      {"a Western label on Shift_JIS bytes", encode(kText, "CP932"), "iso-8859-1", Charset::Cp932},
      {"a Western label on Western bytes", "caf\xe9 cr\xe8me\n", "iso-8859-1", Charset::Other},
      {"UTF-16 by its mark", "\xff\xfe" + encode(kText, "UTF-16LE"), "", Charset::Utf16Le},
      {"the mark beats the declaration", "\xef\xbb\xbf" + kText, "shift_jis", Charset::Utf8},
      {"an unknown label counts for nothing", encode(kText, "CP932"), "x-nonsense", Charset::Cp932},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseTextCharset(c.bytes.data(), c.bytes.size(), c.declared).kind, c.kind);
  }
}

// Every set gives the same Shift_JIS text, wherever the pieces are cut:
// a character split between two reads comes out whole.
TEST(PlainText, ConversionIsTheSameWhereverThePiecesAreCut) {
  const std::string expected = encode(kText, "CP932");
  const char* sets[] = {"UTF-8", "EUC-JP", "ISO-2022-JP", "UTF-16LE", "UTF-16BE"};
  for (const char* set : sets) {
    SCOPED_TRACE(set);
    std::string bytes = encode(kText, set);
    CharsetChoice cs;
    ASSERT_TRUE(charsetFromLabel(set, &cs));
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      std::string got = convert(cs, bytes, cut);
      if (got != expected) {
        ADD_FAILURE() << "cut at " << cut << ": " << toUtf8(got);
        break;
      }
    }
  }
}

// Control bytes stay for the pager to show; C1 controls, characters CP932
// has no form for and bad bytes become the geta mark; a mark at the start
// goes.
TEST(PlainText, ControlsStayOthersGetTheirNearestForm) {
  struct {
    const char* what;
    const char* set;
    std::string bytes;
    std::string shown;  // UTF-8 of the CP932 result
  } cases[] = {
      {"C0 and DEL kept", "UTF-8", "a\x1b[2J\x07\x7f\x01z", "a\x1b[2J\x07\x7f\x01z"},
      {"C1 CSI", "UTF-8", "a\xc2\x9b" "2Jz", "a〓2Jz"},
      {"no CP932 form", "UTF-8", "\xf0\x9f\x98\x80 \xe2\x80\x94", "〓 ―"},
      {"a bad byte", "UTF-8", "a\xff" "b", "a〓b"},
      {"a sequence cut at the end", "UTF-8", "ab\xe6\x97", "ab〓"},
      {"the UTF-8 mark", "UTF-8", "\xef\xbb\xbfmarked", "marked"},
      {"UTF-16 mark", "UTF-16LE", std::string("\xff\xfeh\0i\0", 6), "hi"},
      {"ESC in EUC-JP", "EUC-JP", "\x1b]52;c;eA==\x07", "\x1b]52;c;eA==\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CharsetChoice cs;
    ASSERT_TRUE(charsetFromLabel(c.set, &cs));
    if (c.bytes.rfind("\xef\xbb\xbf", 0) == 0 || c.bytes.rfind("\xff\xfe", 0) == 0) cs.bomLength = c.bytes[0] == '\xef' ? 3 : 2;
    EXPECT_EQ(toUtf8(convert(cs, c.bytes)), std::string(c.shown.data(), c.shown.size()));
  }
}

// Into UTF-8 (/O2) every character stays, wherever the pieces are cut;
// C1 controls and bad bytes become U+FFFD, C0 controls stay.
TEST(PlainText, IntoUtf8EveryCharacterStays) {
  const std::string text = "café Straße Русский 한국어 简体 😀\t“x”\n";
  const char* sets[] = {"UTF-16LE", "UTF-16BE", "GB18030"};
  for (const char* set : sets) {
    SCOPED_TRACE(set);
    std::string bytes = encode(text, set);
    CharsetChoice cs;
    ASSERT_TRUE(charsetFromLabel(set, &cs));
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      std::string got = convert(cs, bytes, cut, OutputCode::Utf8);
      if (got != text) {
        ADD_FAILURE() << "cut at " << cut << ": " << got;
        break;
      }
    }
  }
  const struct {
    const char* what;
    const char* set;
    std::string bytes, shown;
  } cases[] = {
      {"Shift_JIS with its half-width kana", "CP932", "\x93\xfa\xb1\x1b[0m", "日ｱ\x1b[0m"},
      {"EUC-JP", "EUC-JP", "\xc6\xfc\xcb\xdc", "日本"},
      {"Latin-1 accents", "ISO-8859-1", "caf\xe9 \xb1 \xb0", "café ± °"},
      {"C1 CSI in Latin-2", "ISO-8859-2", "a\x9b" "2Jz", "a\xef\xbf\xbd" "2Jz"},
      {"a bad byte of EUC-JP", "EUC-JP", "a\xff" "b", "a\xef\xbf\xbd" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CharsetChoice cs;
    ASSERT_TRUE(charsetFromLabel(c.set, &cs));
    EXPECT_EQ(convert(cs, c.bytes, std::string::npos, OutputCode::Utf8), c.shown);
  }
}

class PlainTextProgram : public ::testing::Test {
 protected:
  ScratchDir scratch_{"moji_text"};
  std::string write(const std::string& name, const std::string& data) {
    std::string path = scratch_.path + "/" + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  int run(const std::string& args) {
    std::string cmd = std::string(TABIRO_BIN_DIR) + "/moji " + args + " 2>/dev/null >/dev/null";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string rendering() const { return scratch_.path + "/__TEXT__.TXT"; }
};

TEST_F(PlainTextProgram, WritesTheConversionOrSaysTheTextIsShiftJis) {
  std::string euc = write("e.txt", encode(kText, "EUC-JP"));
  EXPECT_EQ(run("'/T /CEUC-JP' " + euc), 0);
  EXPECT_EQ(readFile(rendering()), encode(kText, "CP932"));
  // A Shift_JIS text: nothing written, and the last one's file is gone.
  std::string sjis = write("s.txt", encode(kText, "CP932"));
  EXPECT_EQ(run("/T " + sjis), 3);
  EXPECT_NE(access(rendering().c_str(), F_OK), 0);
  EXPECT_EQ(run("/T " + scratch_.path + "/missing.txt"), 1);
  EXPECT_EQ(run("/T " + scratch_.path), 1);
  EXPECT_NE(access(rendering().c_str(), F_OK), 0);
}

// Under /O2 a UTF-8 text is paged as it is, and any other is converted
// to UTF-8, a Shift_JIS one included.
TEST_F(PlainTextProgram, IntoUtf8WritesTheConversionOrSaysTheTextIsUtf8) {
  std::string sjis = write("s.txt", encode(kText, "CP932"));
  EXPECT_EQ(run("'/T /O2' " + sjis), 0);
  EXPECT_EQ(readFile(rendering()), kText);
  std::string utf8 = write("u.txt", kText + "한국어 😀\n");
  EXPECT_EQ(run("'/T /O2' " + utf8), 3);
  EXPECT_NE(access(rendering().c_str(), F_OK), 0);
}

// UTF-32 by its mark, and the wide sets without one by where their NULs
// stand; stray NULs leave a text of another set alone.
TEST_F(PlainTextProgram, WideSetsByTheirMarkOrTheirNuls) {
  const std::string sjis = encode(kText, "CP932");
  const std::string lines = "a\nb\nc\nd\n";
  struct {
    const char* what;
    std::string bytes;
    const char* options;
    int status;
    std::string shown;
  } cases[] = {
      {"UTF-16LE without a mark", encode(kText, "UTF-16LE"), "/T", 0, sjis},
      {"UTF-16BE without a mark", encode(kText, "UTF-16BE"), "/T", 0, sjis},
      {"UTF-32LE without a mark", encode(kText, "UTF-32LE"), "/T", 0, sjis},
      {"UTF-32BE without a mark", encode(kText, "UTF-32BE"), "/T", 0, sjis},
      {"UTF-32LE with its mark", encode("\uFEFF" + kText, "UTF-32LE"), "/T", 0, sjis},
      {"UTF-32BE with its mark", encode("\uFEFF" + kText, "UTF-32BE"), "/T", 0, sjis},
      {"UTF-16LE with its mark stays UTF-16", encode("\uFEFF" + kText, "UTF-16LE"), "/T", 0, sjis},
      {"a letter a line is UTF-16, not UTF-32", encode(lines, "UTF-16LE"), "/T", 0, lines},
      {"the NULs outweigh a Western label", encode(kText, "UTF-16BE"), "'/T /Ciso-8859-1'", 0, sjis},
      {"stray NULs in Shift_JIS", sjis.substr(0, 9) + std::string(1, '\0') + sjis.substr(9) + std::string(1, '\0'),
       "/T", 3, ""},
      {"Shift_JIS padded with NULs", sjis + "x" + std::string(64, '\0'), "/T", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(rendering().c_str());
    std::string path = write("w.txt", c.bytes);
    EXPECT_EQ(run(std::string(c.options) + " " + path), c.status);
    if (c.status == 0) {
      EXPECT_EQ(toUtf8(readFile(rendering())), toUtf8(c.shown));
    }
  }
}

// A text longer than one piece: the cut between pieces falls inside
// characters, and the result is the whole text converted.
TEST_F(PlainTextProgram, TextsPastOnePieceConvertWhole) {
  std::string line = "あいうえお漢字カナ\t0123456789\n";
  std::string utf8;
  while (utf8.size() < 3 * kTextChoiceBytes + 7) utf8 += line;
  std::string path = write("big.txt", "x" + utf8);  // one byte more moves every cut
  EXPECT_EQ(run("/T " + path), 0);
  EXPECT_EQ(readFile(rendering()), encode("x" + utf8, "CP932"));
}

}  // namespace
