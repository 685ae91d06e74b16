#include "tabiro/viewer/pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

using Rows = std::vector<std::string>;

const char kPageUrl[] = "http://example.test/page.htm";
// The screen's last row is the bottom line; the text has the rows above.
constexpr int kTextRows = ViewerScreenTest::kScreenRows - 1;
const char kBottomLine[] = "\x1b[8;1H\x1b[0K";  // rows + 1 with 7 text rows

// Where the reader is, as the bottom line says it (UTF-8, as the screen
// reads).
std::string position(int first, int last, int total) {
  char text[64];
  snprintf(text, sizeof text, "行 %d-%d/%d (%d%%)", first, last, total, last * 100 / total);
  return text;
}

// Rows "line from" onwards, blank past the end of a text of `last` lines,
// and the bottom line saying which.
Rows page(int from, int last = 30) {
  Rows r;
  for (int i = from; i < from + kTextRows; ++i) {
    char line[16];
    snprintf(line, sizeof line, "line %02d", i);
    r.push_back(i <= last ? line : "");
  }
  r.push_back(position(from, std::min(from + kTextRows - 1, last), last));
  return r;
}

std::string linkLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "http //example.test/p" + std::to_string(i) + "\n";
  return text;
}

class PagerTest : public ViewerScreenTest {
 protected:
  // An HTML view of the text on display, in a screen of the core.
  Screen* showHtml(const std::string& text, const std::string& links = "") {
    return screenWith(makeDoc(kHtmlDocument, kPageUrl, "<p>body</p>\n", text, links));
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) key(n);
    deliverQueued();
  }
};

struct MoveCase {
  const char* what;
  std::initializer_list<const char*> keys;
  int firstLine;
};

TEST_F(PagerTest, MovesShowTheRightRows) {
  const MoveCase cases[] = {
      {"first page", {}, 1},
      {"Forth", {"DOWN"}, 2},
      {"Back at the top", {"UP"}, 1},
      {"Bottom", {"HELP"}, 24},
      {"Back from the bottom", {"HELP", "UP"}, 23},
      {"Forth at the end", {"HELP", "DOWN"}, 24},
      {"ForthFast by 12", {"ROLLUP"}, 13},
      {"ForthFast stops at the end", {"ROLLUP", "ROLLUP", "ROLLUP"}, 24},
      {"BackFast from the bottom", {"HELP", "ROLLDOWN"}, 12},
      {"BackFast stops at the start", {"DOWN", "ROLLDOWN"}, 1},
      {"Top", {"HELP", "CLR"}, 1},
  };
  showHtml(numberedLines(30));
  for (const MoveCase& t : cases) {
    SCOPED_TRACE(t.what);
    keys({"CLR"});
    keys(t.keys);
    EXPECT_EQ(rows(), page(t.firstLine));
  }
}

// Setting 101 at 0 moves a page by the screen's text rows less one at any
// height, the last row of the page before staying in view at the top;
// another value moves that many rows whatever the height.
class ScreenfulTest : public PagerTest, public ::testing::WithParamInterface<int> {
 protected:
  ScreenfulTest() { machineRows = GetParam(); }
  void setMove(uint8_t amount) { generalSettings().bytes[kPageScrollAmount - 100] = amount; }
  static std::string line(int n) {
    char text[32];  // room for any int
    snprintf(text, sizeof text, "line %02d", n);
    return text;
  }
};

TEST_P(ScreenfulTest, ZeroMovesTheTextRowsLessOne) {
  const int rows = GetParam() - 1;  // the bottom line is the last
  setMove(0);
  showHtml(numberedLines(200));
  keys({"ROLLUP"});
  EXPECT_EQ(screenRow(0), line(rows));  // the row that was last
  EXPECT_EQ(screenRow(rows - 1), line(2 * rows - 1));
  EXPECT_EQ(screenRow(rows), position(rows, 2 * rows - 1, 200));
  keys({"ROLLUP"});
  EXPECT_EQ(screenRow(0), line(2 * rows - 1));
  keys({"ROLLDOWN"});
  EXPECT_EQ(screenRow(0), line(rows));
  setMove(5);
  keys({"ROLLUP"});
  EXPECT_EQ(screenRow(0), line(rows + 5));
}

INSTANTIATE_TEST_SUITE_P(Heights, ScreenfulTest, ::testing::Values(25, 40));

// A move by a row draws the one row that comes in; the bottom line,
// which the console's scroll moves, is drawn again.
TEST_F(PagerTest, OneRowMoveRedrawsOneRow) {
  showHtml(numberedLines(30));
  clearOutputs();
  keys({"UP"});
  EXPECT_EQ(consoleOutput(), "");  // nothing to redraw at the first row
  keys({"DOWN"});
  EXPECT_EQ(consoleOutput(), std::string(kBottomLine) + "\x1b[8;1H\x1b" "D\x1b[7;1Hline 08" + kBottomLine +
                                 sjis(position(2, 8, 30)));
  EXPECT_EQ(rows(), page(2));
  clearOutputs();
  keys({"UP"});
  EXPECT_EQ(consoleOutput(), "\x1b[H\x1bMline 01" + std::string(kBottomLine) + sjis(position(1, 7, 30)));
  EXPECT_EQ(rows(), page(1));
}

TEST_F(PagerTest, ShortTextStandsAtTheTop) {
  showHtml(numberedLines(3));
  EXPECT_EQ(rows(), page(1, 3));
  keys({"HELP"});
  EXPECT_EQ(rows(), page(1, 3));
  clearOutputs();
  keys({"DOWN", "ROLLUP"});
  EXPECT_EQ(consoleOutput(), "");
}

// What the console gets for a row: at most the text columns, tabs as
// blanks, controls visible, never a byte that could start a sequence.
TEST_F(PagerTest, RowsAreShownCutToTheColumnsWithControlsVisible) {
  showHtml("x\n");
  struct {
    std::string row;
    std::string printed;
  } cases[] = {
      {std::string(300, 'a'), std::string(79, 'a')},
      {std::string(78, 'a') + "\x82\xa0", std::string(78, 'a')},  // no room for the pair
      {std::string("ab\0cd", 5), "ab^@cd"},
      {"ab\x82", "ab "},  // a lone lead byte
      {"\x82\x1b[2J", " ^[[2J"},  // the lead does not swallow the ESC
      {"\x1b]52;c;eA==\x07", "^[]52;c;eA==^G"},
      {"a\tbb\tc", "a       bb      c"},
      {std::string(76, 'a') + "\tb", std::string(79, 'a').replace(76, 3, "   ")},
      {"del\x7f", "del^?"},
      {"ab\r", "ab^M"},  // a CR inside a line
      {"ab\r\n", "ab"},   // the CR of a CR LF (the LF is not the row's)
      {std::string(77, 'a') + "\x1b", std::string(77, 'a') + "^["},
      {std::string(78, 'a') + "\x1b", std::string(78, 'a')},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.printed);
    size_t length = t.row.size() - (t.row.back() == '\n' ? 1 : 0);
    RowCursor c = {t.row.data(), t.row.data(), 0, length};
    clearOutputs();
    drawRow(&c);
    EXPECT_EQ(consoleOutput(), t.printed);
  }
}

struct EntryCase {
  const char* what;
  const char* typed;  // characters; \r is RETURN, \x1b is ESC
  std::string output;
};

TEST_F(PagerTest, LinkNumberEntry) {
  const std::string restore = std::string(kBottomLine) + sjis(position(1, 7, 30));
  const EntryCase cases[] = {
      {"lookup then cancel", "12\r\x1b",
       kBottomLine + std::string("12 http://example.test/p12") + restore},
      {"link 0 is the first line", "0\r\x1b", kBottomLine + std::string("0 http://example.test/p0") + restore},
      {"a number past the last link says the last", "999\r\r",
       kBottomLine + std::string("999") + sjis("番号が違います (リンクは 0 から 19 まで)") + restore},
      {"BS takes back the last digit", "12\b\r\x1b",
       kBottomLine + std::string("12") + kBottomLine + "1 http://example.test/p1" + restore},
      {"BS after a look-up takes back the URL", "12\r\b3\r\x1b",
       kBottomLine + std::string("12 http://example.test/p12") + kBottomLine + "123" +
           sjis("番号が違います (リンクは 0 から 19 まで)") + restore},
      {"BS on the only digit ends the entry", "1\b", kBottomLine + std::string("1") + restore},
      {"a digit after a lookup starts over", "12\r3\x1b",
       kBottomLine + std::string("12 http://example.test/p12") + kBottomLine + "3" + restore},
      {"past the largest link number ends at once", "1000000000",
       kBottomLine + std::string("1000000000") + restore},
      {"the bound is tested before a wrap", "99999999999999999999\r",
       kBottomLine + std::string("9999999999") + restore},
  };
  showHtml(numberedLines(30), linkLines(20));
  for (const EntryCase& t : cases) {
    SCOPED_TRACE(t.what);
    clearOutputs();
    scriptText(t.typed);
    deliverQueued();
    std::string out = consoleOutput();
    EXPECT_EQ(out.substr(0, t.output.size()), t.output);
    EXPECT_EQ(rows(), page(1));
    EXPECT_EQ(screenCount(), 1);
  }
}

// Pages number more links than a 16-bit count, and their URLs run past
// the old machine's 1 KB: both are typed and found, and a URL longer than
// a link line says so instead of naming the range.
TEST_F(PagerTest, LinkNumberEntryOnManyAndLongLinks) {
  const std::string restore = std::string(kBottomLine) + sjis(position(1, 7, 30));
  const std::string longUrl = "http //example.test/" + std::string(2000, 'q');
  std::string links = linkLines(40001);
  links.replace(links.find("http //example.test/p2\n"), strlen("http //example.test/p2"), longUrl);
  links.replace(links.find("http //example.test/p3\n"), strlen("http //example.test/p3"),
                "http //example.test/" + std::string(kUrlLineSize, 'z'));
  const EntryCase cases[] = {
      {"link 40000", "40000\r\x1b", kBottomLine + std::string("40000 http://example.test/p40000") + restore},
      {"link 32768", "32768\r\x1b", kBottomLine + std::string("32768 http://example.test/p32768") + restore},
      {"a 2 KB link, cut on the line", "2\r\x1b",
       kBottomLine + std::string("2 http://example.test/qqqq")},
      {"a link longer than a link line", "3\r\r",
       kBottomLine + std::string("3") + sjis("このリンクの URL は長すぎて開けません (8191 バイトまで)") + restore},
      {"past the last of 40001", "40001\r\r",
       kBottomLine + std::string("40001") + sjis("番号が違います (リンクは 0 から 40000 まで)") + restore},
  };
  showHtml(numberedLines(30), links);
  for (const EntryCase& t : cases) {
    SCOPED_TRACE(t.what);
    clearOutputs();
    scriptText(t.typed);
    deliverQueued();
    EXPECT_EQ(consoleOutput().substr(0, t.output.size()), t.output);
  }
  EXPECT_STREQ(findLink(currentView(), 2), ("http:" + longUrl.substr(5)).c_str());
}

// The link list keeps no fragments; the line shows the link as followed,
// its fragment from the fragment list put back.
TEST_F(PagerTest, LinkNumberEntryShowsTheFragment) {
  Document* doc = makeDoc(kHtmlDocument, kPageUrl, "<p>body</p>\n", numberedLines(30),
                          "http //example.test/toc.htm\nhttp //example.test/b.htm\n"
                          "http //example.test/c.htm\n");
  snprintf(doc->fragmentListPath, kPathField, "%s",
           dir.write("fragments", "_what_is\n\n" + std::string(90, 'f') + "\n").c_str());
  screenWith(doc);
  const EntryCase cases[] = {
      {"with a fragment", "0\r\x1b", kBottomLine + std::string("0 http://example.test/toc.htm#_what_is")},
      {"without one", "1\r\x1b", kBottomLine + std::string("1 http://example.test/b.htm") + kBottomLine},
      {"cut to the row in the path, the host whole", "2\r\x1b",
       kBottomLine + std::string("2 http://example.test/c.htm#") + std::string(21, 'f') + sjis("…") +
           std::string(28, 'f') + kBottomLine},
  };
  for (const EntryCase& t : cases) {
    SCOPED_TRACE(t.what);
    clearOutputs();
    scriptText(t.typed);
    deliverQueued();
    EXPECT_EQ(consoleOutput().substr(0, t.output.size()), t.output);
  }
}

class FollowTest : public PagerTest {
 protected:
  void SetUp() override {
    PagerTest::SetUp();
    addExtensionRule("txt text/plain");
    target = dir.write("b.txt", "b line 1\nb line 2\n");
    page0 = showHtml(numberedLines(30), "file //" + target + "\n");
  }
  std::string target;
  Screen* page0 = nullptr;
};

// The page is of the network and the link goes to a local file: each
// follow is asked about first, and y lets it go.
TEST_F(FollowTest, SecondReturnFollowsIntoThisScreen) {
  scriptText("0\r\ry");
  deliverQueued();
  EXPECT_EQ(screenCount(), 1);
  EXPECT_EQ(row(0), "b line 1");
  ASSERT_NE(page0->item, nullptr);
  EXPECT_EQ(std::string(page0->item->url), "file://" + target);
  EXPECT_STREQ(page0->item->referrer, kPageUrl);
}

// Any answer but y keeps the page, in this screen or a new one.
TEST_F(FollowTest, ALocalFileFromTheNetworkStaysUnopenedWithoutAYes) {
  scriptText("0\r\r\r");
  scriptText("0\r");
  key("RETURN", '\r', 0x01);
  scriptText("n");
  deliverQueued();
  EXPECT_EQ(screenCount(), 1);
  EXPECT_EQ(row(0), "line 01");
  EXPECT_STREQ(page0->document->url, kPageUrl);
}

TEST_F(FollowTest, ShiftReturnOpensANewScreen) {
  scriptText("0\r");
  key("RETURN", '\r', 0x01);
  scriptText("y");
  deliverQueued();
  EXPECT_EQ(screenCount(), 2);
  EXPECT_EQ(viewTable().current, 1);
  EXPECT_EQ(row(0), "b line 1");
  EXPECT_STREQ(page0->document->url, kPageUrl);  // the first screen keeps its page
}

TEST_F(FollowTest, ShiftWithCtrlStaysInThisScreen) {
  scriptText("0\r");
  key("RETURN", '\r', 0x11);
  scriptText("y");
  deliverQueued();
  EXPECT_EQ(screenCount(), 1);
  EXPECT_EQ(row(0), "b line 1");
}

TEST_F(FollowTest, LostKeyboardCancelsTheEntry) {
  scriptText("0\r");  // looked up, waiting for the second RETURN
  scriptTerminalLoss();
  deliverQueued();
  EXPECT_EQ(screenCount(), 1);
  EXPECT_EQ(row(0), "line 01");
  EXPECT_STREQ(page0->document->url, kPageUrl);
}

// A link holding control bytes, raw or encoded, never writes them to the
// console: raw ones are spelled %XX, encoded ones stay encoded.
TEST_F(PagerTest, LinkUrlOnTheBottomLineShowsItsControls) {
  showHtml(numberedLines(30), "http //h/a\x1b[2J%1B%9B\n");
  clearOutputs();
  scriptText("0\r\x1b");
  deliverQueued();
  std::string out = consoleOutput();
  EXPECT_NE(out.find("0 http://h/a%1B[2J%1B%9B"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
}

TEST_F(PagerTest, BoundDigitGivesItsCommand) {
  addBindingLine("[5] Bottom");
  addBindingLine("[7] CloseScreen");
  showHtml(numberedLines(30), linkLines(20));
  scriptText("5");
  deliverQueued();
  EXPECT_EQ(rows(), page(24));
  scriptText("7");  // a core command: the screen and its view go away
  deliverQueued();
  EXPECT_EQ(screenCount(), 0);
  EXPECT_EQ(currentView(), nullptr);
}

TEST_F(PagerTest, TextViewPassesDigitsOn) {
  addBindingLine("[7] CloseScreen");
  screenWith(makeDoc(kTextDocument, "http://example.test/a.txt", numberedLines(30)));
  EXPECT_EQ(rows(), page(1));
  clearOutputs();
  scriptText("1");
  deliverQueued();
  EXPECT_EQ(consoleOutput(), "");  // no entry: the core has no binding for it
  scriptText("7");
  deliverQueued();
  EXPECT_EQ(screenCount(), 0);
}

TEST_F(PagerTest, TextViewWraps) {
  screenWith(makeDoc(kTextDocument, "http://example.test/a.txt", std::string(100, 'w') + "\nend\n"));
  EXPECT_EQ(row(0), std::string(79, 'w'));
  EXPECT_EQ(row(1), std::string(21, 'w'));
  EXPECT_EQ(row(2), "end");
}

TEST_F(PagerTest, MenuAndBackToTheSameRow) {
  showHtml(numberedLines(30), linkLines(3));
  keys({"DOWN", "DOWN"});
  keys({"X"});
  EXPECT_EQ(row(0), kPageUrl);
  EXPECT_EQ(row(1), "HTML");
  EXPECT_EQ(row(2), "[0] ディスクに保存");
  EXPECT_EQ(row(3), "番号を選択して下さい。他のキー(履歴・移動関連など)も使えます。");
  EXPECT_NE(row(4).find("この表示へ切り替えたキー(デフォルトは[X])でHTML表示に戻ります。"),
            std::string::npos);
  EXPECT_EQ(textBuffer().block, nullptr);  // the text is let go while the menu shows
  keys({"X"});
  EXPECT_EQ(rows(), page(3));
  keys({"UP"});
  EXPECT_EQ(rows(), page(2));
}

TEST_F(PagerTest, LinkEntryWithoutALinkList) {
  Screen* s = screenWith(makeDoc(kHtmlDocument, kPageUrl, "<p>", numberedLines(30)));
  s->document->linkListPath[0] = '\0';
  keys({"DOWN", "UP"});  // hide and show again would reopen; the stream is null
  scriptText("0\r\r");
  clearOutputs();
  deliverQueued();
  EXPECT_NE(consoleOutput().find(sjis("0番号が違います (このページにはリンクがありません)")), std::string::npos);
}

// A key that is not a digit, RETURN, BS or ESC ends the entry and then
// does its own command at once, whether the view or the core carries it
// out; ESC only ends it.
TEST_F(PagerTest, KeyAfterTheDigitsActs) {
  addBindingLine("[G] CloseScreen");
  struct {
    const char* what;
    std::vector<const char*> keys;  // after "12"
    int firstLine;
    int screens;
  } cases[] = {
      {"a move of the view", {"DOWN"}, 2, 1},
      {"a move after a look-up", {"RETURN", "DOWN"}, 2, 1},
      {"ESC only ends the entry", {"ESC"}, 1, 1},
      {"a command of the core", {"G"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    closeAllScreens();
    showHtml(numberedLines(30), linkLines(20));
    scriptText("12");
    for (const char* name : c.keys)
      key(name, strcmp(name, "RETURN") == 0 ? '\r' : strcmp(name, "ESC") == 0 ? 0x1B : 0);
    deliverQueued();
    EXPECT_EQ(screenCount(), c.screens);
    if (c.screens) { EXPECT_EQ(rows(), page(c.firstLine)); }
  }
}

}  // namespace
