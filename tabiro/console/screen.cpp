// Screen output: each service takes the branch of its machine family on
// every call (the family may change at any time); the escape-sequence
// operations all go through putString.
#include "tabiro/console/screen.h"

#include <cstdio>
#include <cstring>

#include "platform/console_filter.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"

namespace {

// Runs one PC-88VA console service and hands back the registers; in the cursor services DH carries
// the column and DL the row.
Regs va88Console(uint8_t service, uint8_t dh, uint8_t dl) {
  Regs in, out;
  in.setAh(service);
  in.setDh(dh);
  in.setDl(dl);
  int86(kVa88ConsoleInt, &in, &out);
  return out;
}

void writeOut(const char* text) { consoleWrite(text, strlen(text)); }

}  // namespace

// On the PC-88VA this moves the cursor to column 0 of the last row, so a caller that needs the old
// position must call getCursor first. Both machine branches read a 0-based last row and add one:
// 24 gives 25 lines.
int screenLines() {
  switch (machineFamily()) {
    case kFamilyPc88va:
      va88Console(kVa88SetCursor, 0, kVa88RowPastEnd);  // the cursor stops at the last row
      return va88Console(kVa88CursorReport, 0, 0).dl() + 1;
    case kFamilyPc98: return peekByte(kWorkAreaSegment, kWorkLastRow) + 1;
    default: return 24;
  }
}

namespace {

// Set once at start-up by a run that writes its page out (the dump); a
// console's own width is the host's and is never kept here.
int gWrittenColumns = 0;

}  // namespace

void setWrittenColumns(int columns) { gWrittenColumns = columns > 0 ? columns : 0; }

int screenColumns() { return gWrittenColumns ? gWrittenColumns : hostConsoleColumns(); }
int screenTextColumns() { return screenColumns() - 1; }

void putString(const char* text) {
  if (machineFamily() != kFamilyPc88va) return writeOut(text);
  Regs in, out;
  in.setAh(kVa88PutText);
  in.si = reinterpret_cast<uintptr_t>(text);
  in.dx = kVa88PutTextDx;
  int86(kVa88ConsoleInt, &in, &out);
}

void showFunctionKeyLine(bool on) {
  // The sense is inverted: the l form shows the line and the h form hides it.
  if (machineFamily() == kFamilyPc98) return writeOut(on ? "\x1b[>1l" : "\x1b[>1h");
  if (machineFamily() != kFamilyPc88va) return;
  Regs in, out;
  in.setAh(kVa88KeyLine);
  in.setAl(on ? kVa88KeyLineShow : kVa88KeyLineHide);
  int86(kVa88FunctionKeyInt, &in, &out);
}

void setCursor(int column, int row) {
  if (machineFamily() == kFamilyPc88va) {
    va88Console(kVa88SetCursor, uint8_t(column), uint8_t(row));
    return;
  }
  char move[32];
  // The sequence is 1-based with the row first: column 0, row 24 becomes ESC[25;1H.
  snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
  writeOut(move);
}

// A family other than these two reports 0, 0, whatever the real position.
void getCursor(int* column, int* row) {
  int c = 0, r = 0;
  if (machineFamily() == kFamilyPc88va) {
    Regs out = va88Console(kVa88GetCursor, 0, 0);
    c = out.dh();
    r = out.dl();
  } else if (machineFamily() == kFamilyPc98) {
    c = peekByte(kWorkAreaSegment, kWorkCursorColumn);
    r = peekByte(kWorkAreaSegment, kWorkCursorRow);
  }
  if (column) *column = c;
  if (row) *row = r;
}

void cursorToBottomRow(int rows) {
  char move[12];
  // The clamp keeps the number within 1 to 9999, so the sequence and its NUL fit in move.
  snprintf(move, sizeof move, "\x1b[%d;1H", (rows < 0 ? 0 : rows > 9998 ? 9998 : rows) + 1);
  putString(move);
}

// ESC M scrolls only when the cursor is on the top row, hence the home before it.
void scrollDownFromTop() { putString("\x1b[H\x1bM"); }

void scrollUpAtBottom(int rows) {
  cursorToBottomRow(rows);
  // ESC D scrolls only from the bottom edge. The literal is split because D is a hex digit and
  // would be read as part of the \x escape.
  putString("\x1b" "D");
}

void clearScreen() { putString("\x1b[2J\x1b[H\x1b[0;37m"); }

void eraseToEndOfLine() { putString("\x1b[0K"); }

void putChar(char c) {
  char text[2] = {c, '\0'};
  putString(text);
}
