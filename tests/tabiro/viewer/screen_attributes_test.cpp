// The page's screen attributes: the converter's rows and columns found as
// bytes of the text in either code, and painted on the scripted PC-9801's
// Shift_JIS console: links underlined and cyan, headings and strong text
// bold, emphasis underlined, code green, fields yellow (reverse without
// colours), the link whose number is typed in reverse; NO_COLOR, setting
// 106 and a terminal without colours take the colours away and leave the
// rest.
#include "tabiro/viewer/screen_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/text_code.h"
#include "protocol/moji_side_files.h"
#include "support/env_var.h"
#include "support/host_code.h"
#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/screen.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/text_buffer.h"
#include "tabiro/viewer/viewer_fixture.h"
#include "tabiro/viewer/viewer_screen_helper.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

// ---- rows and columns into bytes ------------------------------------------

const MachineOps kQuiet = {nullptr, nullptr, nullptr, nullptr};

struct RunCase {
  const char* what;
  TextCode code;
  bool ambiguousWide;
  std::string text, attributes;
  std::vector<TextRun> expected;  // begin, end, number, kind
};

class AttributeBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    savedType = machineType();
    setMachineType(0x02);
    useMachine(&kQuiet);
  }
  void TearDown() override {
    releaseText();
    setMachineType(savedType);
    useMachine(nullptr);
  }
  FreshBrowser state;
  ViewerScratch dir;
  uint8_t savedType = 0;
};

TEST_F(AttributeBytes, RowsAndColumnsBecomeBytesOfTheText) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語, 9 bytes in UTF-8
  const RunCase cases[] = {
      {"Shift_JIS: a double-byte character is two columns and two bytes", TextCode::kShiftJis, false,
       "Top\n" + sjis("日本語") + " bold\n", "1 7 11 strong\n", {{11, 15, 0, kAttrStrong}}},
      {"UTF-8: a wide character is two columns and three bytes", TextCode::kUtf8, false,
       "Top\n" + japanese + " bold\n", "1 7 11 strong\n", {{14, 18, 0, kAttrStrong}}},
      {"UTF-8: an ambiguous character as the terminal draws it, narrow", TextCode::kUtf8, false,
       "\xCE\xB1 x\n", "0 2 3 em\n", {{3, 4, 0, kAttrEm}}},
      {"UTF-8: ... and wide", TextCode::kUtf8, true, "\xCE\xB1 x\n", "0 3 4 em\n", {{3, 4, 0, kAttrEm}}},
      {"a link keeps its number; runs nest", TextCode::kShiftJis, false, "see #12>this page\n",
       "0 4 17 link 12\n0 8 12 strong\n", {{4, 17, 12, kAttrLink}, {8, 12, 0, kAttrStrong}}},
      {"the last row of the text", TextCode::kShiftJis, false, "a\nb\nlast\n", "2 0 4 code\n",
       {{4, 8, 0, kAttrCode}}},
      {"what the file cannot say is left out", TextCode::kShiftJis, false, "abc\n" + sjis("日本") + "\nxyz\n",
       "0 1 9 em\n"         // past the row's end
       "0 2 1 em\n"         // ends before it starts
       "0 0 1 blink\n"      // no such kind
       "0 0 1 link\n"       // a link without its number
       "zero 0 1 em\n"      // no row
       "1 1 2 em\n"         // inside a double-byte character
       "2 0 1 field\n"      // kept
       "1 0 2 em\n"         // a row above the last one read
       "9 0 1 em\n",        // past the text
       {{9, 10, 0, kAttrField}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    HostCodeScope code(c.code, c.ambiguousWide);
    std::string text = dir.write("t.txt", c.text);
    ASSERT_EQ(loadText(text.c_str(), true), 0);
    loadScreenAttributes(dir.write("t.attr", c.attributes).c_str());
    const TextBuffer& t = textBuffer();
    ASSERT_EQ(t.runCount, c.expected.size());
    for (size_t i = 0; i < t.runCount; ++i) {
      EXPECT_EQ(t.runs[i].begin, c.expected[i].begin) << i;
      EXPECT_EQ(t.runs[i].end, c.expected[i].end) << i;
      EXPECT_EQ(t.runs[i].number, c.expected[i].number) << i;
      EXPECT_EQ(t.runs[i].kind, c.expected[i].kind) << i;
    }
  }
  // No file, and the next text without attributes, has none.
  loadScreenAttributes(nullptr);
  EXPECT_EQ(textBuffer().runCount, 0u);
  loadScreenAttributes(dir.write("t.attr", "0 0 1 em\n").c_str());
  ASSERT_EQ(textBuffer().runCount, 1u);
  ASSERT_EQ(loadText(dir.write("t.txt", "other\n").c_str(), true), 0);
  EXPECT_EQ(textBuffer().runCount, 0u);
}

// ---- painting on the console ----------------------------------------------

const CellLook kPlain{false, false, false, 7};
const CellLook kLink{false, true, false, 6};
const CellLook kHeading{true, false, false, 7};
const CellLook kEm{false, true, false, 7};
const CellLook kCode{false, false, false, 2};
const CellLook kField{false, false, false, 3};
const CellLook kMore{false, false, true, 7};

const char kRendering[] =
    "Heading one\n"
    "Go #0>home or #1>away now.\n"
    "\x93\xfa\x96\x7b bold, em, code().\n"  // 日本 in Shift_JIS
    "{0}[text__] {1}[x]\n"
    "a pre row cut at the edge>\n"
    "#12>twelve\n"
    "gone text\n";
const char kAttributes[] =
    "0 0 11 heading\n"
    "1 3 10 link 0\n"
    "1 14 21 link 1\n"
    "2 5 9 strong\n"
    "2 11 13 em\n"
    "2 15 21 code\n"
    "3 0 11 field\n"
    "3 12 18 field\n"
    "4 0 25 code\n"
    "4 25 26 more\n"
    "5 0 10 link 12\n"
    "6 0 4 del\n";

struct LookCase {
  const char* what;
  int row, column;
  CellLook colours, without;  // with colours, and without
};
const LookCase kLooks[] = {
    {"heading", 0, 0, kHeading, kHeading},
    {"text before a link", 1, 2, kPlain, kPlain},
    {"a link's mark", 1, 3, kLink, {false, true, false, 7}},
    {"a link's last character", 1, 9, kLink, {false, true, false, 7}},
    {"text after it", 1, 10, kPlain, kPlain},
    {"strong after double-byte characters", 2, 5, kHeading, kHeading},
    {"the blank after it", 2, 9, kPlain, kPlain},
    {"em", 2, 11, kEm, kEm},
    {"code", 2, 15, kCode, kPlain},
    {"a field", 3, 0, kField, {false, false, true, 7}},
    {"between the fields", 3, 11, kPlain, kPlain},
    {"a cut pre row", 4, 24, kCode, kPlain},
    {"its mark", 4, 25, kMore, kMore},
};

class AttributePaint : public ViewerScreenTest {
 protected:
  void show() {
    screenWith(makeDoc(kHtmlDocument, "http://example.test/a.htm", "<p>body</p>\n", kRendering,
                       "http //example.test/0\nhttp //example.test/1\n", kAttributes));
  }
  void expectLooks(bool colours) {
    for (const LookCase& c : kLooks) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(screenLook(c.column, c.row), colours ? c.colours : c.without);
    }
  }
  // No sequence of the console's colours but its own white.
  static void expectNoColour() {
    const std::string& out = consoleOutput();
    for (const char* colour : {"31", "32", "33", "34", "35", "36"}) {
      for (const char* before : {"[", ";"}) {
        std::string code = std::string(before) + colour + "m";
        EXPECT_EQ(out.find(code), std::string::npos) << code;
        code = std::string(before) + colour + ";";
        EXPECT_EQ(out.find(code), std::string::npos) << code;
      }
    }
  }
  EnvVar term{"TERM", "xterm"};
  EnvVar noColour{"NO_COLOR", nullptr};
};

TEST_F(AttributePaint, EachKindShowsAsItIs) {
  show();
  EXPECT_EQ(row(1), "Go #0>home or #1>away now.");  // the text as it is
  expectLooks(true);
  // Deleted text, which the screen here does not keep, is sent dimmed.
  EXPECT_NE(consoleOutput().find("\x1b[2mgone\x1b[0;37m text"), std::string::npos);
}

TEST_F(AttributePaint, WithoutColoursTheRestStays) {
  struct Way {
    const char* what;
    const char* term;
    const char* noColour;
    int setting;
  } ways[] = {
      {"NO_COLOR", "xterm", "1", 1},
      {"a dumb terminal", "dumb", nullptr, 1},
      {"a VT100", "vt100", nullptr, 1},
      {"no TERM", nullptr, nullptr, 1},
      {"setting 106 at 0", "xterm", nullptr, 0},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    EnvVar t("TERM", w.term), n("NO_COLOR", w.noColour);
    generalSettings().bytes[kScreenColours - 100] = uint8_t(w.setting);
    clearOutputs();
    show();
    expectLooks(false);
    expectNoColour();
    closeAllScreens();
  }
  generalSettings().bytes[kScreenColours - 100] = 1;
  EnvVar n("NO_COLOR", "");  // set but empty: colours
  show();
  expectLooks(true);
}

// The link whose number is being typed stands in reverse, the others not;
// the entry over, the reverse goes.
TEST_F(AttributePaint, TheLinkBeingTypedStandsInReverse) {
  show();
  struct Cell {
    int column, row;
  };
  const Cell link0{3, 1}, link1{14, 1}, link1End{20, 1}, pastLink1{21, 1}, link12{0, 5};
  struct Typed {
    const char* what;
    bool typed;
    long number;
    std::vector<Cell> reversed, plain;
  } steps[] = {
      {"1", true, 1, {link1, link1End}, {link0, pastLink1, link12}},
      {"12", true, 12, {link12}, {link0, link1}},
      {"none", false, 0, {}, {link0, link1, link12}},
  };
  for (const Typed& t : steps) {
    SCOPED_TRACE(t.what);
    setCursor(2, 7);
    showTypedLink(t.typed, t.number);
    for (const Cell& c : t.reversed) EXPECT_TRUE(screenLook(c.column, c.row).reverse) << c.column << "," << c.row;
    for (const Cell& c : t.plain) EXPECT_FALSE(screenLook(c.column, c.row).reverse) << c.column << "," << c.row;
    EXPECT_TRUE(screenLook(link1.column, link1.row).underline) << "a link still";
    int column = 0, line = 0;
    screenCursor(&column, &line);
    EXPECT_EQ(column, 2);  // the entry goes on where it was
    EXPECT_EQ(line, 7);
  }
  EXPECT_EQ(row(5), "#12>twelve");
  // Typed on the bottom line: drawn in reverse while the number stands,
  // plain again once the entry is over.
  clearOutputs();
  scriptText("1\x1b");
  deliverQueued();
  EXPECT_NE(consoleOutput().find("7;36m#1>away"), std::string::npos) << consoleOutput();
  EXPECT_FALSE(screenLook(link1.column, link1.row).reverse);
  EXPECT_TRUE(screenLook(link1.column, link1.row).underline);
}

}  // namespace
