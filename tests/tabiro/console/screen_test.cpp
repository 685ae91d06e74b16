/*
 * Checks the screen operations at two levels: the exact text or interrupt calls they send, and the
 * cells and cursor that result on a scripted terminal. startScriptedMachine must come first in
 * each test, as it chooses the family and the number of rows that the operations depend on. Family
 * 0x01 sends escape sequences and reads a work area, 0x00 goes through console interrupts, and
 * 0x0F answers questions with fixed values. Rows and columns count from 0 here, but from 1 in the
 * escape sequences.
 */
#include "tabiro/console/screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/machine_calls.h"
#include "support/scripted_machine.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { stopScriptedMachine(); }
};

TEST_F(ScreenTest, GenericFamilyAnswersFixedValuesAndCallsNothing) {
  startScriptedMachine(0x0F);
  // Started at 7 to show that both values are really overwritten.
  int column = 7, row = 7;
  EXPECT_EQ(screenLines(), 24);
  getCursor(&column, &row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  showFunctionKeyLine(true);
  EXPECT_EQ(consoleOutput(), "");
  EXPECT_TRUE(interruptLog().empty());
  setCursor(0, 0);  // as family 1
  EXPECT_EQ(consoleOutput(), "\x1b[1;1H");
}

// The text each operation sends on family 1, exactly.
TEST_F(ScreenTest, OperationsSendTheirSequences) {
  // The sequence names the row first and counts from 1, so column 79, row 24 is sent as 25;80.
  // cursorToBottomRow(25) asks for row 26, one past the end of a 25-row screen. "\x1b" and "D" are
  // written apart because D would otherwise join the hex escape.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* sent;
  } cases[] = {
      {"setCursor(0,0)", [] { setCursor(0, 0); }, "\x1b[1;1H"},
      {"setCursor(79,24)", [] { setCursor(79, 24); }, "\x1b[25;80H"},
      {"cursorToBottomRow(25)", [] { cursorToBottomRow(25); }, "\x1b[26;1H"},
      {"scrollDownFromTop", [] { scrollDownFromTop(); }, "\x1b[H\x1bM"},
      {"scrollUpAtBottom(24)", [] { scrollUpAtBottom(24); }, "\x1b[25;1H\x1b" "D"},
      {"clearScreen", [] { clearScreen(); }, "\x1b[2J\x1b[H\x1b[0;37m"},
      {"eraseToEndOfLine", [] { eraseToEndOfLine(); }, "\x1b[0K"},
      {"putChar", [] { putChar('x'); }, "x"},
      {"show key line", [] { showFunctionKeyLine(true); }, "\x1b[>1l"},
      {"hide key line", [] { showFunctionKeyLine(false); }, "\x1b[>1h"},
  };
  for (const Case& c : cases) {
    // Starting again empties the output, so each comparison sees the text of one call.
    startScriptedMachine(0x01);
    c.call();
    EXPECT_EQ(consoleOutput(), c.sent) << c.name;
  }
}

TEST_F(ScreenTest, BottomRowLandsOnTheLastRow) {
  startScriptedMachine(0x01, 25);
  // The terminal holds a row past the end at its last row, here row 24.
  cursorToBottomRow(25);
  int column, row;
  screenCursor(&column, &row);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 0);
}

TEST_F(ScreenTest, Pc98ReadsTheWorkArea) {
  startScriptedMachine(0x01, 25);
  EXPECT_EQ(screenLines(), 25);
  showFunctionKeyLine(true);  // the key line takes the bottom row
  EXPECT_EQ(screenLines(), 24);
  setCursor(5, 3);
  int column, row;
  getCursor(&column, &row);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 3);
  // The work area holds the number of the last row, counted from 0, so 30 means 31 lines.
  scriptSetByte(kWorkAreaSegment, kWorkLastRow, 30);
  EXPECT_EQ(screenLines(), 31);
}

TEST_F(ScreenTest, Pc88vaUsesTheConsoleInterrupts) {
  startScriptedMachine(0x00, 25);
  EXPECT_EQ(screenLines(), 25);
  // Counting the lines takes two calls: the cursor is sent past the last row, then its position is
  // asked for.
  ASSERT_EQ(interruptLog().size(), 2u);
  EXPECT_EQ(interruptLog()[0].number, kVa88ConsoleInt);
  EXPECT_EQ(interruptLog()[0].in.ah(), kVa88SetCursor);
  EXPECT_EQ(interruptLog()[0].in.dh(), 0);
  EXPECT_EQ(interruptLog()[0].in.dl(), kVa88RowPastEnd);
  EXPECT_EQ(interruptLog()[1].in.ah(), kVa88CursorReport);

  clearOutputs();
  // Kept in a variable because the log holds the address that was passed, which is compared below.
  const char* text = "va";
  putString(text);
  ASSERT_EQ(interruptLog().size(), 1u);
  EXPECT_EQ(interruptLog()[0].in.ah(), kVa88PutText);
  EXPECT_EQ(interruptLog()[0].in.si, reinterpret_cast<uintptr_t>(text));
  EXPECT_EQ(interruptLog()[0].in.dx, uintptr_t(kVa88PutTextDx));

  setCursor(12, 4);
  int column, row;
  getCursor(&column, &row);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(row, 4);
  // Index 2, after the text and the cursor move logged since clearOutputs.
  EXPECT_EQ(interruptLog()[2].in.ah(), kVa88GetCursor);

  clearOutputs();
  showFunctionKeyLine(true);
  showFunctionKeyLine(false);
  ASSERT_EQ(interruptLog().size(), 2u);
  EXPECT_EQ(interruptLog()[0].number, kVa88FunctionKeyInt);
  EXPECT_EQ(interruptLog()[0].in.al(), kVa88KeyLineShow);
  EXPECT_EQ(interruptLog()[1].in.al(), kVa88KeyLineHide);

  clearOutputs();
  eraseToEndOfLine();  // escape operations reach the console service too
  EXPECT_EQ(interruptLog()[0].in.ah(), kVa88PutText);
  EXPECT_STREQ(reinterpret_cast<const char*>(interruptLog()[0].in.si), "\x1b[0K");
}

// Puts one letter at the start of each row, "a" on row 0, so a later check can tell which row
// moved where.
void fill(int rows) {
  for (int r = 0; r < rows; ++r) {
    setCursor(0, r);
    putChar(char('a' + r));
  }
}

TEST_F(ScreenTest, ScrollingMovesTheRows) {
  startScriptedMachine(0x01, 5);
  fill(5);
  // Row "e" is pushed off the bottom, and the cursor stays on the new blank row at the top.
  scrollDownFromTop();
  EXPECT_EQ(screenRow(0), "");
  EXPECT_EQ(screenRow(1), "a");
  EXPECT_EQ(screenRow(4), "d");
  int column, row;
  screenCursor(&column, &row);
  // One check for both values: the sum is 0 only at column 0, row 0.
  EXPECT_EQ(column * 10 + row, 0);

  fill(5);
  // The cursor first lands on the last row, 4, and moving down from there scrolls: "a" is lost and
  // row 4 becomes blank.
  scrollUpAtBottom(5);
  EXPECT_EQ(screenRow(0), "b");
  EXPECT_EQ(screenRow(3), "e");
  EXPECT_EQ(screenRow(4), "");
  screenCursor(&column, &row);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 0);
}

TEST_F(ScreenTest, ClearAndErase) {
  startScriptedMachine(0x01, 5);
  fill(3);
  setCursor(0, 1);
  // Switches to reverse video, so clearScreen has an attribute to reset.
  putString("\x1b[7mhello");
  setCursor(2, 1);
  eraseToEndOfLine();
  EXPECT_EQ(screenRow(1), "he");
  clearScreen();
  for (int r = 0; r < 5; ++r) EXPECT_EQ(screenRow(r), "") << r;
  putChar('z');  // attributes are back to normal
  // The z is the very last byte sent, with no attribute sequence after it.
  EXPECT_EQ(terminalOutput().substr(terminalOutput().size() - 1), "z");
  EXPECT_TRUE(terminalOutput().find("\x1b[0;37m") != std::string::npos);
}

// Japanese text, box drawing and ambiguous-width characters on the
// 80-column grid: every double-byte character takes two cells.
TEST_F(ScreenTest, DoubleByteCharactersTakeTwoCells) {
  startScriptedMachine(0x01, 5);
  putString("\x84\xa1\x84\x9f\x84\xa2|\x87\x40\x82\xa0\x83\xbf" "z");  // ┌─┐|①あα z
  // Where the terminal draws a character one cell wide, the second cell is filled: with a line
  // after ┌ and ─, with a blank after ┐, ① and α. あ is two cells wide by itself, so its second
  // cell holds nothing. That makes 14 cells in all.
  const char* cells[] = {"┌", "─", "─", "─", "┐", " ", "|", "①", " ", "あ", "", "α", " ", "z"};
  for (int c = 0; c < 14; ++c) EXPECT_EQ(screenCell(c, 0), cells[c]) << "cell " << c;
  int column, row;
  screenCursor(&column, &row);
  EXPECT_EQ(column, 14);
}

TEST_F(ScreenTest, DoubleByteNeverStartsInColumn79) {
  startScriptedMachine(0x01, 5);
  // One cell is not enough for a pair, so it goes to the next row and the cursor follows to column
  // 2.
  setCursor(79, 0);
  putString("\x82\xa0");
  EXPECT_EQ(screenCell(0, 1), "あ");
  int column, row;
  screenCursor(&column, &row);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 1);
  setCursor(78, 2);
  putString("\x82\xa0");  // fills 78-79, then the cursor wraps
  EXPECT_EQ(screenCell(78, 2), "あ");
  screenCursor(&column, &row);
  // 3 means column 0, row 3.
  EXPECT_EQ(column * 10 + row, 3);
}

}  // namespace
