/*
 * Checks how a loaded text file is cut into rows of 79 columns, or kept as whole lines, and how a
 * cursor walks those rows in both directions. Each test writes bytes to a scratch file, loads them
 * into the one shared text buffer, and compares the rows walked with a table or with a simple
 * reference splitter. Cursors point into the loaded text, so a place that must outlive a reload is
 * saved as a line offset and a row index. The remaining tests cover the memory bound, failed loads
 * and the promise that the file itself is not changed.
 */
#include "tabiro/viewer/text_buffer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "support/fresh_memory.h"
#include "tabiro/viewer/viewer_fixture.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

using Rows = std::vector<std::string>;

// Console output goes nowhere; these tests look at rows, not the screen.
const MachineOps kQuiet = {nullptr, nullptr, nullptr, nullptr};

// A row is a pointer and a length into the text, not a C string. The line end is not part of it,
// but a CR before it is.
std::string rowText(const RowCursor& c) { return std::string(c.row, c.rowLength); }

class TextBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedType = machineType();
    setMachineType(0x02);  // plain console: no machine services to script
    useMachine(&kQuiet);
  }
  // The buffer, the planned allocation failure and the machine settings are global, so whatever is
  // left set here would reach the next test.
  void TearDown() override {
    releaseText();
    hostFailAllocationAt(0);
    setMachineType(savedType);
    useMachine(nullptr);
  }
  // Returns the path so that a test can load the same file again or read it back.
  std::string load(const std::string& bytes, bool noWrap) {
    std::string path = dir.write("t.txt", bytes);
    EXPECT_EQ(loadText(path.c_str(), noWrap), 0);
    return path;
  }
  // The row is taken before the first step because even an empty text has one row. In unwrapped
  // mode the first row is cut at 79 columns, unlike the rows reached by nextRow.
  static Rows forward() {
    Rows rows;
    RowCursor c;
    firstRow(&c);
    do rows.push_back(rowText(c));
    while (nextRow(&c));
    return rows;
  }
  // Puts each row in front of those found so far, so the result is in page order and can be
  // compared directly with forward().
  static Rows backward() {
    Rows rows;
    RowCursor c;
    lastRow(&c);
    do rows.insert(rows.begin(), rowText(c));
    while (prevRow(&c));
    return rows;
  }
  FreshBrowser state;
  ViewerScratch dir;
  uint8_t savedType = 0;
};

std::string a(int n) { return std::string(n, 'a'); }
const std::string kA = "\x82\xa0";  // a double-byte character, two columns

struct MeasureCase {
  const char* what;
  std::string text;
  Rows wrapped;
  Rows unwrapped;  // walked backwards, so the first row is the whole line
};

TEST_F(TextBufferTest, RowsInBothModes) {
  // A row that reaches column 79 is closed at once, so 79 letters and a line end give a full row
  // and an empty one. A TAB after 75 columns would run to 80 but is cut to 79; it takes 4 columns,
  // and the b after it starts the next row. A two-column character at column 78 moves down whole,
  // leaving a row of 78. Of two 0x1A bytes at the end, only the last is dropped.
  const MeasureCase cases[] = {
      {"empty file", "", {""}, {""}},
      {"no final LF", "abc", {"abc"}, {"abc"}},
      {"78 columns fit", a(78) + "\n", {a(78)}, {a(78)}},
      {"79 columns fill the row", a(79) + "\n", {a(79), ""}, {a(79)}},
      {"pair ending at column 79", a(77) + kA + "b\n", {a(77) + kA, "b"}, {a(77) + kA + "b"}},
      {"pair on columns 79 and 80", a(78) + kA + "b\n", {a(78), kA + "b"}, {a(78) + kA + "b"}},
      {"TAB to the next stop of 8", "\t" + a(79) + "\n", {"\t" + a(71), a(8)}, {"\t" + a(79)}},
      {"TAB from inside a stop", "abc\t" + a(80) + "\n", {"abc\t" + a(71), a(9)}, {"abc\t" + a(80)}},
      {"TAB at column 72 fills the row", a(75) + "\tb\n", {a(75) + "\t", "b"}, {a(75) + "\tb"}},
      {"TSV columns", "a\tbb\tccc\n", {"a\tbb\tccc"}, {"a\tbb\tccc"}},
      {"control byte takes two columns", "\x1b" + a(78) + "\n", {"\x1b" + a(77), a(1)}, {"\x1b" + a(78)}},
      {"control never split", a(78) + "\x7f" + "b\n", {a(78), "\x7f" "b"}, {a(78) + "\x7f" "b"}},
      {"lone CR takes two columns", "a\rb\n", {"a\rb"}, {"a\rb"}},
      {"CR kept, no column", "ab\r\ncd\r\n", {"ab\r", "cd\r"}, {"ab\r", "cd\r"}},
      {"0x1A 0x1A loses one", "x\x1a\x1a", {"x\x1a"}, {"x\x1a"}},
      {"a single 0x1A", "\x1a", {""}, {""}},
      {"lone lead before LF", "ab\x82\ncd\n", {"ab\x82", "cd"}, {"ab\x82", "cd"}},
      {"lone lead at the end", "ab\x82", {"ab\x82"}, {"ab\x82"}},
      {"lead before a control stands alone", a(76) + "\x82\x1b" "b\n", {a(76) + "\x82\x1b", "b"},
       {a(76) + "\x82\x1b" "b"}},
      {"lone lead fills column 79", a(78) + "\x82\n", {a(78) + "\x82", ""}, {a(78) + "\x82"}},
      {"wrapped line", a(100) + "\n", {a(79), a(21)}, {a(100)}},
      {"empty lines", "\n\nx\n", {"", "", "x"}, {"", "", "x"}},
  };
  for (const MeasureCase& t : cases) {
    SCOPED_TRACE(t.what);
    load(t.text, false);
    EXPECT_EQ(forward(), t.wrapped);
    EXPECT_EQ(backward(), t.wrapped);
    load(t.text, true);
    EXPECT_EQ(backward(), t.unwrapped);
  }
}

// firstRow measures at most 79 columns even without wrapping, while a row reached by a step is the
// whole line. The same first line is therefore 79 bytes long at the start and 100 after stepping
// forward and back.
TEST_F(TextBufferTest, FirstRowOfUnwrappedTextHasTheMeasuredLength) {
  load(a(100) + "\n" + std::string(100, 'b') + "\n", true);
  RowCursor c;
  firstRow(&c);
  EXPECT_EQ(c.rowLength, 79u);
  ASSERT_TRUE(nextRow(&c));
  EXPECT_EQ(c.rowLength, 100u);
  ASSERT_TRUE(prevRow(&c));
  EXPECT_EQ(c.rowLength, 100u);
  EXPECT_FALSE(prevRow(&c));
}

// A file holding only the end-of-file mark is as empty as one of no bytes. Neither has a block,
// yet the cursor must still give one row of length 0.
TEST_F(TextBufferTest, EmptyTextHasOneRowAndNoNeighbours) {
  for (const char* bytes : {"", "\x1a"}) {
    load(bytes, false);
    EXPECT_EQ(textBuffer().block, nullptr);
    RowCursor c;
    firstRow(&c);
    EXPECT_EQ(c.rowLength, 0u);
    EXPECT_FALSE(nextRow(&c));
    EXPECT_FALSE(prevRow(&c));
  }
}

// The line is longer than the 1,024 bytes one line search looks at, so a walk has to go on
// searching where one search stops, and must not take that place for a line end.
TEST_F(TextBufferTest, LinesLongerThanOneSearchStayWhole) {
  // 3000 = 37 rows of 79 and one of 77.
  load("x\n" + a(3000) + "\ny\n", false);
  Rows wrapped = {"x"};
  for (int i = 0; i < 37; ++i) wrapped.push_back(a(79));
  wrapped.push_back(a(77));
  wrapped.push_back("y");
  EXPECT_EQ(forward(), wrapped);
  EXPECT_EQ(backward(), wrapped);
  load("x\n" + a(3000) + "\ny\n", true);
  EXPECT_EQ(forward(), (Rows{"x", a(3000), "y"}));
  EXPECT_EQ(backward(), (Rows{"x", a(3000), "y"}));
}

// A search that meets no line end gives the place where it stopped, so its result is not always
// the start of a line. Here the first search forward ends 1,024 bytes into the long line, and the
// second finds the line end after the remaining 976 letters.
TEST_F(TextBufferTest, LineSearchesLookAt1024Bytes) {
  load("ab\n" + a(2000) + "\ncd\n", true);
  const char* start = textBuffer().textStart;
  const char* longLine = start + 3;
  const char* after = longLine + 2001;
  EXPECT_EQ(nextLineStart(start), longLine);
  EXPECT_EQ(nextLineStart(longLine), longLine + 1024);
  EXPECT_EQ(nextLineStart(longLine + 1024), after);
  EXPECT_EQ(prevLineStart(longLine), start);
  EXPECT_EQ(prevLineStart(after), after - 1024);
  EXPECT_EQ(prevLineStart(after + 3), after);
}

// The reference: each line cut into characters first (a pair is a lead
// by the byte range, 80h included, and a trail of 40h-FCh but 7Fh; a CR before the LF takes no column, a
// TAB runs to the next stop of 8 within the row, any other control takes
// two), then filled into rows of 79 columns, a full row always starting a
// new one.
constexpr TextCode kSjis = TextCode::kShiftJis;

// The text must end with LF: without one, find gives npos, lf + 1 wraps to 0, and the loop would
// start over. An empty text gives no rows, so the caller passes a single line end for it.
Rows referenceRows(const std::string& text, bool noWrap) {
  Rows rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf - start);
    start = lf + 1;
    if (noWrap) {
      rows.push_back(line);
      continue;
    }
    std::string row;
    int columns = 0;
    for (size_t i = 0; i < line.size();) {
      // Unsigned, so that bytes from 80h up are not negative and taken for control characters
      // below.
      unsigned char b = line[i];
      unsigned char t = i + 1 < line.size() ? line[i + 1] : 0;
      bool pair = textIsLead(kSjis, b, ByteReading::kByteRange) && textIsTrail(kSjis, t);
      bool lineEnd = b == '\r' && i + 1 == line.size();
      // Since a full row is emptied at once, columns is below 79 here and a TAB takes at least one
      // column. At column 75 the next stop is 5 away but only 4 columns are left, so it takes 4.
      int width = b == '\t' ? std::min(8 - columns % 8, 79 - columns)
                  : lineEnd ? 0 : (b < 0x20 || b == 0x7F || pair) ? 2 : 1;
      size_t bytes = pair ? 2 : 1;
      // Only a two-column character at column 78 gets here; a TAB has already been cut to fit.
      if (columns + width > 79) {
        rows.push_back(row);
        row.clear();
        columns = 0;
      }
      row += line.substr(i, bytes);
      columns += width;
      i += bytes;
      if (columns == 79) {
        rows.push_back(row);
        row.clear();
        columns = 0;
      }
    }
    // Also pushes the empty row left when a line ends exactly at column 79.
    rows.push_back(row);
  }
  return rows;
}

// The lone 81h pairs with whatever trail byte happens to follow and stands alone before a line end
// or a control. Line ends are 3 of the 15 pieces, which keeps lines short, so now and then a run
// of at least 1,100 letters is added to pass the 1,024 bytes of one line search. No piece holds
// 0x1A, which the loader would drop at the end and the reference does not know.
std::string randomSjis(std::mt19937& rng) {
  const std::string pieces[] = {"a", "Z", " ", "\t", "\r", "\x1b", "\x7f", "\xb1", kA, "\x88\x9f",
                                "\xe0\x40", "\x81", "\n", "\n", "\n"};
  std::string text;
  int size = std::uniform_int_distribution<int>(0, 3000)(rng);
  while (int(text.size()) < size) {
    if (rng() % 400 == 0) text += std::string(1100 + rng() % 1000, 'q');  // a long line
    text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
  }
  return text;
}

TEST_F(TextBufferTest, WalksMatchTheReferenceOnRandomText) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string text = randomSjis(rng);
    // The loader gives the last line an end if it has none; the reference needs the same text.
    std::string stored = text.empty() || text.back() == '\n' ? text : text + "\n";
    for (bool noWrap : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " noWrap " << noWrap);
      load(text, noWrap);
      Rows expected = referenceRows(stored.empty() ? "\n" : stored, noWrap);
      EXPECT_EQ(backward(), expected);
      Rows ahead = forward();
      if (noWrap) ahead[0] = expected[0];  // the first row is measured, not whole
      EXPECT_EQ(ahead, expected);
    }
  }
}

// The long line starts at byte 4, after "one" and its line end, and two steps from the first row
// reach its second row. The buffer is released before the reload, so only the saved numbers can
// lead back, to byte 4 + 79.
TEST_F(TextBufferTest, PositionSurvivesAReload) {
  std::string path = load("one\n" + a(200) + "\nthree\n", false);
  RowCursor c;
  firstRow(&c);
  nextRow(&c);
  nextRow(&c);  // second row of the long line
  SavedPosition saved;
  savePosition(&c, &saved);
  EXPECT_EQ(saved.lineOffset, 4u);
  EXPECT_EQ(saved.rowIndex, 1);
  releaseText();
  ASSERT_EQ(loadText(path.c_str(), false), 0);
  RowCursor back = restorePosition(&saved);
  EXPECT_EQ(back.row - textBuffer().textStart, 4 + 79);
  EXPECT_EQ(back.rowIndex, 1);
  EXPECT_EQ(rowText(back), a(79));
}

// A wrapped line of 70,000 rows: the row within the line is past what 16
// bits hold, and comes back whole.
TEST_F(TextBufferTest, PositionPastRow65535OfOneLine) {
  // The line stops 10 columns short of 70,000 full rows; a full last row would add an empty one.
  const int rows = 70000;
  std::string path = load("top\n" + a(kTextColumns * rows - 10) + "\n", false);
  RowCursor c;
  // Rows count from 0 and "top" is row 0, so row 1 + 66000 of the text is row 66000 of the long
  // line.
  rowNumber(1 + 66000, &c);
  EXPECT_EQ(c.rowIndex, 66000);
  SavedPosition saved;
  savePosition(&c, &saved);
  EXPECT_EQ(saved.rowIndex, 66000u);
  releaseText();
  ASSERT_EQ(loadText(path.c_str(), false), 0);
  RowCursor back = restorePosition(&saved);
  EXPECT_EQ(back.rowIndex, 66000);
  EXPECT_EQ(back.row - textBuffer().textStart, 4 + 66000L * kTextColumns);
  rowNumber(2 * rows, &c);  // past the end: the last row
  EXPECT_EQ(c.rowIndex, rows - 1);
}

TEST_F(TextBufferTest, RestoreFallsBackWhenTheRowIsGone) {
  // Row 2 of the line at byte 4 no longer exists, as the line now fits in one row. The line is
  // kept and its first row is taken.
  SavedPosition saved = {4, 2};
  load("one\nshort line\nthree\n", false);
  RowCursor c = restorePosition(&saved);
  EXPECT_EQ(c.line - textBuffer().textStart, 4);
  EXPECT_EQ(c.rowIndex, 0);
  EXPECT_EQ(rowText(c), "short line");
  saved = {500, 0};  // past the end of a text that came back shorter
  c = restorePosition(&saved);
  EXPECT_EQ(rowText(c), "three");
}

TEST_F(TextBufferTest, LoadsWithinTheMemoryBound) {
  MemoryBound bound("12");
  // With a bound of 12, 10 bytes of the file are kept. The load still succeeds, and the cut line
  // is shown as a complete row.
  load("0123456789abcdef\n", false);  // only size - 2 bytes fit
  EXPECT_EQ(forward(), (Rows{"0123456789"}));
  EXPECT_EQ(textBuffer().available, 12u);
}

// A file is seen in place, not copied: its own pages in view, the sentinel
// and the added line end private to the view, the file never changed.
TEST_F(TextBufferTest, TextIsAViewOfTheFileThatLeavesItUnchanged) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  std::string pageLong = a(int(page) - 1) + "\n";
  const struct {
    const char* what;
    std::string bytes;
    Rows rows;
    size_t shownBytes;  // the text in the buffer, its last line end included
  } cases[] = {
      {"a line end is added", "one\ntwo", {"one", "two"}, 8},
      {"the end-of-file mark goes", "one\n\x1a", {"one"}, 4},
      {"the added line end lies past a whole page", a(int(page)), {}, page + 1},
      {"a page exactly, ending with its line end", pageLong, {}, page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = load(c.bytes, true);
    // The view covers the whole file, while the text shown can be one byte longer for an added
    // line end or one shorter for a dropped mark.
    EXPECT_EQ(textBuffer().viewLength, c.bytes.size());
    EXPECT_EQ(size_t(textBuffer().textEnd - textBuffer().textStart), c.shownBytes);
    EXPECT_EQ(textBuffer().textStart[-1], '\n');
    EXPECT_EQ(textBuffer().textEnd[-1], '\n');
    if (!c.rows.empty()) { EXPECT_EQ(forward(), c.rows); }
    releaseText();
    EXPECT_EQ(textBuffer().viewLength, 0u);
    // Read back after the release, so a change written through the view would show here.
    EXPECT_TRUE(dir.read("t.txt") == c.bytes);
  }
}

// Whatever the cause, a failed load returns 1 and leaves a buffer that can still be walked as one
// empty row, so a caller need not treat it apart. A bound of 2 leaves no room for text, as 2 bytes
// are always set aside.
TEST_F(TextBufferTest, FailedLoadsShowTheEmptyText) {
  std::string path = dir.write("t.txt", "some text\n");
  struct Failure {
    const char* what;
    const char* bound;
    int allocation;
    std::string path;
  } failures[] = {
      {"missing file", nullptr, 0, dir.at("none.txt")},
      {"bound of 2 bytes", "2", 0, path},
      {"block refused", nullptr, 1, path},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    MemoryBound bound(f.bound);
    hostFailAllocationAt(f.allocation);
    EXPECT_EQ(loadText(f.path.c_str(), false), 1);
    EXPECT_EQ(textBuffer().block, nullptr);
    EXPECT_EQ(forward(), (Rows{""}));
  }
}

}  // namespace
