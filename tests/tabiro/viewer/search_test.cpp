// The search commands and the bottom line on the scripted screen: where
// the page stands after each search, what the bottom line says, and that
// a long link URL leaves the page as the pager knows it.
#include "tabiro/viewer/search.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/host_code.h"
#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/screen.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

constexpr int kLast = ViewerScreenTest::kScreenRows - 1;

// 40 numbered lines; line 20 holds one needle, line 26 two.
std::string needlePage() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    char line[48];
    snprintf(line, sizeof line, "line %02d%s\n", i,
             i == 20 ? " a needle" : i == 26 ? " NEEDLE and needle" : "");
    text += line;
  }
  return text;
}

class SearchTest : public ViewerScreenTest {
 protected:
  void SetUp() override {
    ViewerScreenTest::SetUp();
    for (const char* b : {"[/] Search", "[N] SearchNext", "\\[N] SearchPrevious"})
      ASSERT_EQ(addBindingLine(b), 0);
  }
  void show(const std::string& text, const std::string& links = "") {
    screenWith(makeDoc(kHtmlDocument, "http://example.test/p", "<p>", text, links));
  }
  // "/", the text, and RETURN (or the key named).
  void searchFor(const char* typed, const char* end = "RETURN") {
    key("/", '/');
    scriptText(typed);
    key(end, strcmp(end, "ESC") == 0 ? 0x1B : '\r');
    deliverQueued();
  }
  void next(bool back = false) {
    key("N", back ? 'N' : 'n', back ? 0x01 : 0);
    deliverQueued();
  }
};

TEST_F(SearchTest, FindsForwardAndBackwardWrappingAtEitherEnd) {
  struct Step {
    const char* what;
    int action;  // 0 search "Needle", 1 next, 2 previous
    const char* top;
    const char* marked;  // printed in reverse video
    const char* note;    // the bottom line
  };
  const Step steps[] = {
      {"a new search, either case", 0, "line 20 a needle", "needle", "行 20-26/40 (65%)"},
      {"next, in another row", 1, "line 26 NEEDLE and needle", "NEEDLE", "行 26-32/40 (80%)"},
      {"next in the same row", 1, "line 26 NEEDLE and needle", "needle", "行 26-32/40 (80%)"},
      {"past the end: from the top", 1, "line 20 a needle", "needle", "先頭から検索しました"},
      {"previous past the start: from the end", 2, "line 26 NEEDLE and needle", "needle",
       "末尾から検索しました"},
      {"previous in the same row", 2, "line 26 NEEDLE and needle", "NEEDLE", "行 26-32/40 (80%)"},
      {"previous, in another row", 2, "line 20 a needle", "needle", "行 20-26/40 (65%)"},
  };
  show(needlePage());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    clearOutputs();
    if (s.action == 0) searchFor("Needle");
    if (s.action == 1) next();
    if (s.action == 2) next(true);
    EXPECT_EQ(row(0), s.top);
    EXPECT_NE(consoleOutput().find(std::string("\x1b[7m") + s.marked + "\x1b[0;37m"),
              std::string::npos);
    EXPECT_EQ(row(kLast), s.note);
  }
  next();  // the note goes with the next key; the bottom line is the page's again
  EXPECT_EQ(row(kLast), "行 26-32/40 (80%)");
}

TEST_F(SearchTest, NothingFoundAndPromptsLeft) {
  show(needlePage());
  key("DOWN");
  deliverQueued();
  searchFor("haystack");
  EXPECT_EQ(row(0), "line 02");
  EXPECT_EQ(row(kLast), "見つかりません: haystack");
  searchFor("needle", "ESC");  // ESC: nothing is searched
  EXPECT_EQ(row(0), "line 02");
  EXPECT_EQ(row(kLast), "行 2-8/40 (20%)");
  next();  // the last text searched for is still haystack
  EXPECT_EQ(row(kLast), "見つかりません: haystack");
  searchFor("");  // an empty text searches nothing
  EXPECT_EQ(row(0), "line 02");
}

// N and SHIFT+N before any search cannot act: the bottom line says how to
// start one, the page stays, and the next key goes to the page.
TEST_F(SearchTest, NextBeforeAnySearchSaysHowToStart) {
  show(needlePage());
  for (uint8_t shift : {0, 1}) {
    SCOPED_TRACE(shift);
    key("N", shift ? 'N' : 'n', shift);
    deliverQueued();
    EXPECT_EQ(row(0), "line 01");
    EXPECT_EQ(row(kScreenRows - 1), "まだ検索していません (/ で検索)");
  }
  key("DOWN");
  deliverQueued();
  EXPECT_EQ(row(0), "line 02");
}

TEST_F(SearchTest, DoubleByteMatchesWhole) {
  // あ (82h A0h) stands as the second and a half-width first byte after
  // "ネ" (83h 82h) in line 2; the real あ is in line 5.
  std::string text = "top\n\x83\x82\xa0 here\nx\ny\n\x82\xa0 real\nz\n";
  show(text);
  searchFor("\x82\xa0");
  EXPECT_EQ(row(0), "あ real");
}

TEST_F(SearchTest, MarkStandsWhereTheRowShowsTheMatch) {
  // A tab is shown as blanks and a control byte as two characters, so the
  // mark is placed on the row as shown, not by the bytes.
  show("top\nx\ty\x01z needle\n");
  clearOutputs();
  searchFor("needle");
  EXPECT_EQ(row(0), "x       y^Az needle");
  EXPECT_NE(consoleOutput().find("x       y^Az \x1b[7mneedle\x1b[0;37m"), std::string::npos);
}

TEST_F(SearchTest, WrappedLongLineBringsTheMatchRowUp) {
  // A text view wraps at 79 columns: the needle stands 2,500 bytes into a
  // line, and a second one is cut in two by the end of row 40.
  std::string line = std::string(2500, 'a') + "needle" + std::string(800, 'b');
  line.replace(40 * 79 - 3, 6, "needle");
  screenWith(makeDoc(kTextDocument, "http://example.test/a.txt", "top\n" + line + "\nend\n"));
  searchFor("needle");
  EXPECT_EQ(row(0), std::string(51, 'a') + "needle" + std::string(22, 'b'));
  clearOutputs();
  next();
  EXPECT_EQ(row(0), std::string(76, 'b') + "nee");
  EXPECT_EQ(row(1), "dle" + std::string(76, 'b'));
  EXPECT_NE(consoleOutput().find("\x1b[7mnee\x1b[0;37m"), std::string::npos);
  EXPECT_NE(consoleOutput().find("\x1b[7mdle\x1b[0;37m"), std::string::npos);
}

TEST_F(SearchTest, LongLinkUrlStaysOnTheBottomRow) {
  std::string url = "http://example.test/" + std::string(170, 'd') + "/end.html";
  show(numberedLines(30), "http " + url.substr(5) + "\n");
  clearOutputs();
  scriptText("0\r\x1b");  // look it up, then leave the entry
  deliverQueued();
  // What the entry printed: the number, a space and the URL, up to the
  // sequence that gives the bottom line back.
  std::string out = consoleOutput();
  size_t start = out.find("0 http://");
  ASSERT_NE(start, std::string::npos);
  std::string shown = out.substr(start, out.find('\x1b', start) - start);
  EXPECT_EQ(shown.substr(0, 22), "0 http://example.test/");
  EXPECT_NE(shown.find(sjis("…")), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 9), "/end.html");
  EXPECT_EQ(shown.size(), size_t(kTextColumns));  // "…" is two bytes and two columns
  for (int r = 0; r < kLast; ++r) EXPECT_EQ(row(r), "line 0" + std::to_string(r + 1));
  EXPECT_EQ(row(kLast), "行 1-7/30 (23%)");
  key("DOWN");  // the pager and the screen agree
  deliverQueued();
  EXPECT_EQ(row(0), "line 02");
  EXPECT_EQ(row(kLast - 1), "line 08");
  EXPECT_EQ(row(kLast), "行 2-8/30 (26%)");
}

// The prompt's edit takes the bottom row after "検索>" at the console's
// width: 74 columns at 80 as ever (one byte a column in Shift_JIS, four
// in UTF-8), 114 at 120, 194 at 200; the widest console fills the field
// that holds the text, and a narrow one keeps the 80-column room.
TEST(SearchPrompt, TakesTheRowAfterThePromptAtAnyWidth) {
  struct Case {
    TextCode code;
    int columns;
    int bytes;
  } cases[] = {
      {TextCode::kShiftJis, 80, 75},
      {TextCode::kShiftJis, kConsoleColumnsMin, 75},
      {TextCode::kUtf8, 80, 4 * 74 + 1},
      {TextCode::kUtf8, 120, 4 * 114 + 1},
      {TextCode::kUtf8, 200, 4 * 194 + 1},
      {TextCode::kUtf8, kScreenColumnsMax, kSearchField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    HostCodeScope code(c.code);
    setWrittenColumns(c.columns);
    EXPECT_EQ(searchFieldBytes(), c.bytes);
  }
  setWrittenColumns(0);
}

TEST(BottomLine, FitsTextToColumns) {
  struct Case {
    const char* text;
    int columns;
    const char* fitted;
  } cases[] = {
      {"short", 10, "short"},
      {"exactly10!", 10, "exactly10!"},
      {"abcdefghijklmnop", 10, "abcd…mnop"},
      {"abcdefghijklmnopq", 11, "abcd…mnopq"},
      // Double-byte characters are never cut: one column is left over.
      {"あいうえおかきくけこ", 11, "あい…けこ"},
      {"aあいうえおかきくけこ", 10, "aあ…けこ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[64];
    fitToColumns(sjis(c.text).c_str(), c.columns, out, sizeof out);
    EXPECT_EQ(std::string(out), sjis(c.fitted));
  }
}

}  // namespace
