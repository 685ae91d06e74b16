// Screen output: each service takes the branch of its machine family on
// every call (the family may change at any time); the escape-sequence
// operations all go through putString.
#include "tabiro/console/screen.h"

#include <cstdio>
#include <cstring>

#include "platform/machine.h"

namespace {

enum { kPc88va = 0, kPc98 = 1 };

int family() { return machineType() & 0x0F; }

Regs va88Console(uint8_t service, uint8_t dh, uint8_t dl) {
  Regs in, out;
  in.setAh(service);
  in.setDh(dh);
  in.setDl(dl);
  int86(0x83, &in, &out);
  return out;
}

void writeOut(const char* text) { consoleWrite(text, strlen(text)); }

}  // namespace

int screenLines() {
  switch (family()) {
    case kPc88va:
      va88Console(0x08, 0, 255);  // the cursor stops at the last row
      return va88Console(0x2E, 0, 0).dl() + 1;
    case kPc98: return peekByte(0x0060, 0x0112) + 1;
    default: return 24;
  }
}

void putString(const char* text) {
  if (family() != kPc88va) return writeOut(text);
  Regs in, out;
  in.setAh(0x02);
  in.si = reinterpret_cast<uintptr_t>(text);
  in.dx = 0x8000;
  int86(0x83, &in, &out);
}

void showFunctionKeyLine(bool on) {
  if (family() == kPc98) return writeOut(on ? "\x1b[>1l" : "\x1b[>1h");
  if (family() != kPc88va) return;
  Regs in, out;
  in.setAh(0x01);
  in.setAl(on ? 0x8A : 0xFF);
  int86(0x94, &in, &out);
}

void setCursor(int column, int row) {
  if (family() == kPc88va) return void(va88Console(0x08, uint8_t(column), uint8_t(row)));
  char move[32];
  snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
  writeOut(move);
}

void getCursor(int* column, int* row) {
  int c = 0, r = 0;
  if (family() == kPc88va) {
    Regs out = va88Console(0x26, 0, 0);
    c = out.dh(), r = out.dl();
  } else if (family() == kPc98) {
    c = peekByte(0x0060, 0x011C), r = peekByte(0x0060, 0x0110);
  }
  if (column) *column = c;
  if (row) *row = r;
}

void cursorToBottomRow(int rows) {
  char move[12];
  snprintf(move, sizeof move, "\x1b[%d;1H", (rows < 0 ? 0 : rows > 9998 ? 9998 : rows) + 1);
  putString(move);
}

void scrollDownFromTop() { putString("\x1b[H\x1bM"); }

void scrollUpAtBottom(int rows) {
  cursorToBottomRow(rows);
  putString("\x1b" "D");
}

void clearScreen() { putString("\x1b[2J\x1b[H\x1b[0;37m"); }

void eraseToEndOfLine() { putString("\x1b[0K"); }

void putChar(char c) {
  char text[2] = {c, '\0'};
  putString(text);
}
