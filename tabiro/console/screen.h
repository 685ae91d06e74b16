// Screen output: the five console services, each dispatching on the
// machine family read afresh on every call, and the six escape-sequence
// operations built on putString.
#pragma once

int screenLines();                 // text rows of the console
// Columns of the console: 80, or a narrower terminal's; a row of text
// fills one less (the last column would wrap).
int screenColumns();
int screenTextColumns();
// A run that writes its page out instead of showing it has no console:
// its pages are laid out as on one of columns (0: the console's again).
void setWrittenColumns(int columns);
void putString(const char* text);  // a NUL-terminated Shift_JIS text
void showFunctionKeyLine(bool on);
void setCursor(int column, int row);    // 0-based
void getCursor(int* column, int* row);  // 0-based; either may be null

void cursorToBottomRow(int rows);  // column 0 of row `rows` (0-based rows - 1)
void scrollDownFromTop();
void scrollUpAtBottom(int rows);
void clearScreen();
void eraseToEndOfLine();
void putChar(char c);
