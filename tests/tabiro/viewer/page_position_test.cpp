// Where the reader is: the bottom line tells the rows on the screen, of
// all the text's rows, and the share down to the last, whenever nothing
// else stands there; notes, prompts and the link entry take the line and
// give it back. Rows are counted once per text and width.
#include "tabiro/viewer/page_position.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/console/commands.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/text_buffer.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

constexpr int kBottom = ViewerScreenTest::kScreenRows - 1;  // the bottom line's row

class PagePositionTest : public ViewerScreenTest {
 protected:
  void showHtml(const std::string& text) {
    screenWith(makeDoc(kHtmlDocument, "http://example.test/p.htm", "<p>", text));
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* n : names) key(n);
    deliverQueued();
  }
};

// A long page at its top, in its middle and at its end: the first and
// last rows on the screen, the page's rows, the share down to the last.
TEST_F(PagePositionTest, TopMiddleAndEndOfALongPage) {
  struct {
    const char* what;
    std::initializer_list<const char*> keys;
    const char* line;
  } cases[] = {
      {"top", {}, "行 1-7/2760 (0%)"},
      {"a row on", {"DOWN"}, "行 2-8/2760 (0%)"},
      {"the middle", {"ROLLUP"}, "行 13-19/2760 (0%)"},
      {"the end", {"HELP"}, "行 2754-2760/2760 (100%)"},
      {"back from the end", {"HELP", "ROLLDOWN"}, "行 2742-2748/2760 (99%)"},
      {"top again", {"HELP", "CLR"}, "行 1-7/2760 (0%)"},
  };
  showHtml(numberedLines(2760));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    keys({"CLR"});
    keys(c.keys);
    EXPECT_EQ(row(kBottom), c.line);
  }
  // Half-way down, by the page's own rows.
  placeViewAtRow(currentView(), 1379);
  EXPECT_EQ(row(0), "line 1380");
  EXPECT_EQ(row(kBottom), "行 1380-1386/2760 (50%)");
}

// A wrapped text counts its rows, not its lines; a short one is all on
// the screen.
TEST_F(PagePositionTest, RowsOfAWrappedTextAndAShortOne) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(100, char('a' + i)) + "\n";  // two rows each
  screenWith(makeDoc(kTextDocument, "http://example.test/a.txt", text));
  EXPECT_EQ(row(kBottom), "行 1-7/20 (35%)");
  keys({"HELP"});
  EXPECT_EQ(row(0), std::string(21, 'g'));  // the second row of line 7
  EXPECT_EQ(row(kBottom), "行 14-20/20 (100%)");
  closeAllScreens();
  showHtml(numberedLines(3));
  EXPECT_EQ(row(kBottom), "行 1-3/3 (100%)");
}

// A note takes the bottom line until the next key; a prompt until it is
// answered; then the line says where the reader is again.
TEST_F(PagePositionTest, NotesAndPromptsTakeTheLineAndGiveItBack) {
  showHtml(numberedLines(30));
  showBottomNote("a note");
  EXPECT_EQ(row(kBottom), "a note");
  keys({"DOWN"});
  EXPECT_EQ(row(kBottom), "行 2-8/30 (26%)");
  putPrompt("URL>");
  EXPECT_EQ(row(kBottom), "URL>");
  giveBottomLineBack();
  EXPECT_EQ(row(kBottom), "行 2-8/30 (26%)");
  for (int r = 0; r < kBottom; ++r) EXPECT_EQ(row(r), "line 0" + std::to_string(r + 2)) << r;
}

// The count is kept for the text and its width: a text laid out at another
// width is counted again, and one cut shorter under its view too.
TEST_F(PagePositionTest, CountedOncePerTextAndWidth) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::string(100, 'w') + "\n";
  screenWith(makeDoc(kTextDocument, "http://example.test/a.txt", text));
  EXPECT_EQ(textRowCount(), 20);
  TextBuffer& t = currentTextBuffer();
  t.columns = 40;  // rows of 40: three a line
  EXPECT_EQ(textRowCount(), 30);
  RowCursor last;
  lastRow(&last);
  EXPECT_EQ(rowNumberOf(last), 29);
  t.columns = 79;
  EXPECT_EQ(textRowCount(), 20);
  lastRow(&last);
  EXPECT_EQ(rowNumberOf(last), 19);
}

// A text too large to count tells its share by bytes.
TEST_F(PagePositionTest, AVeryLargeTextGivesItsShare) {
  std::string line = std::string(63, 'x') + "\n";
  std::string text;
  text.reserve(kCountedTextMax + (1 << 20));
  while (text.size() <= kCountedTextMax) text += line;
  screenWith(makeDoc(kTextDocument, "http://example.test/big.txt", text));
  EXPECT_EQ(textRowCount(), -1);
  EXPECT_EQ(row(kBottom), "(0%)");
  keys({"HELP"});
  EXPECT_EQ(row(kBottom), "(100%)");
}

}  // namespace
