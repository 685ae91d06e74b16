// The line editor. Owns the one edit in progress: the field's place on the
// screen, the insertion point, the 80-column position model that mirrors
// the console's wrap, and the key actions.
//
// At the bottom edge the field follows the screen: before text is drawn
// that would end below the last row, the screen is scrolled up by the rows
// needed and the field's start row moves up with it, so the model and the
// console stay in step.
//
// On the PC-9801 line a double-byte character arrives as two key events
// (lead byte, then trail byte); the lead waits for its trail and the pair
// is inserted as one character, so the field never holds a lone lead.
#include "tabiro/console/line_editor.h"

#include <cstring>

#include "common/sjis.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"

namespace {

enum : uint8_t {
  kKeyBs = 0x0E, kKeyReturn = 0x1C, kKeyA = 0x1D, kKeyX = 0x2A, kKeyDel = 0x39,
  kKeyLeft = 0x3B, kKeyRight = 0x3C, kKeyClr = 0x3E, kKeyTReturn = 0x79,
};

struct EditField {
  int startColumn, startRow;
  char* buffer;
  int capacity;
  int point;       // insertion point
  int rows;        // the screen's rows, asked once per edit
  uint8_t lead;    // a lead byte waiting for its trail (0: none)
};

EditField gField;

int textLength() { return int(strlen(gField.buffer)); }

// One character of width w at *column, *row, as the console writes it.
void step(int w, int* column, int* row) {
  if (*column < kScreenColumns - 2) *column += w;
  else if (*column == kScreenColumns - 2 && w == 1) *column = kScreenColumns - 1;
  else if (*column == kScreenColumns - 2) *column = 0, ++*row;
  else if (w == 2) *column = 2, ++*row;  // it does not fit in column 79
  else *column = 0, ++*row;
}

void fieldPositionOf(int position, int* column, int* row) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(gField.buffer);
  *column = gField.startColumn;
  *row = gField.startRow;
  for (int i = 0; i < position;) {
    int w = cp932IsLead(text[i]) ? 2 : 1;
    if (i + w > position) break;
    step(w, column, row);
    i += w;
  }
  if (*column == kScreenColumns - 1 && cp932IsLead(text[position])) *column = 0, ++*row;
}

void moveCursorTo(int position) {
  int column, row;
  fieldPositionOf(position, &column, &row);
  setCursor(column, row);
}

// Scrolls so that the whole text, as the buffer now holds it, fits above
// the bottom edge.
void keepOnScreen() {
  int column, row;
  fieldPositionOf(textLength(), &column, &row);
  for (int last = gField.rows - 1; row > last && gField.startRow > 0; --row) {
    scrollUpAtBottom(gField.rows);
    gField.startRow--;
  }
}

// The size of the character at position: 2 for a lead byte with its trail.
int charSize(int position) {
  const char* text = gField.buffer;
  if (!text[position]) return 0;
  bool pair = sjisByteKind(text, size_t(position)) == kSjisFirst && text[position + 1] &&
              sjisByteKind(text, size_t(position) + 1) == kSjisSecond;
  return pair ? 2 : 1;
}

void moveLeft() {
  if (gField.point == 0) return;
  gField.point--;
  if (gField.point > 0 && sjisByteKind(gField.buffer, size_t(gField.point)) == kSjisSecond)
    gField.point--;
  moveCursorTo(gField.point);
}

void moveRight() {
  gField.point += charSize(gField.point);
  moveCursorTo(gField.point);
}

void deleteHere() {
  int n = charSize(gField.point);
  if (n == 0) return;
  char* at = gField.buffer + gField.point;
  memmove(at, at + n, strlen(at + n) + 1);
  moveCursorTo(gField.point);
  putString(at);
  putString("   ");  // the freed cells: up to a double-byte character and one more
  moveCursorTo(gField.point);
}

void clearField() {
  int endColumn, endRow;
  fieldPositionOf(textLength(), &endColumn, &endRow);
  moveCursorTo(0);
  int cells = (endRow - gField.startRow) * kScreenColumns + (endColumn - gField.startColumn);
  for (int i = 0; i < cells; ++i) putChar(' ');
  gField.buffer[0] = '\0';
  gField.point = 0;
  moveCursorTo(0);
}

void insertCode(uint16_t c) {
  if (c < 0x20) return;
  int n = c >= 0x100 ? 2 : 1;
  int length = textLength();
  if (length + n >= gField.capacity) return;
  char* at = gField.buffer + gField.point;
  memmove(at + n, at, size_t(length - gField.point) + 1);
  if (n == 2) at[0] = char(c >> 8), at[1] = char(c & 0xFF);
  else at[0] = char(c);
  keepOnScreen();
  moveCursorTo(gField.point);
  putString(at);
  gField.point += n;
  moveCursorTo(gField.point);
}

// A character key: a lone lead byte waits for the trail of its pair.
void insertKey(uint8_t lead, uint16_t c) {
  if (lead && c >= 0x40 && c <= 0xFC && c != 0x7F) return insertCode(uint16_t(lead << 8 | c));
  if (c < 0x100 && cp932IsLead(uint8_t(c))) return void(gField.lead = uint8_t(c));
  insertCode(c);
}

// Acts on one key; true when it ends the edit.
bool actOn(const KeyEvent& e) {
  bool ctrl = (e.shift & kCtrlBit) != 0;
  uint8_t lead = gField.lead;  // any key but its trail drops a waiting lead
  gField.lead = 0;
  switch (e.key) {
    case kKeyReturn: case kKeyTReturn: return true;
    case kKeyBs:
      if (gField.point > 0) moveLeft(), deleteHere();
      return false;
    case kKeyDel: deleteHere(); return false;
    case kKeyLeft: moveLeft(); return false;
    case kKeyRight: moveRight(); return false;
    case kKeyClr: clearField(); return false;
    default: break;
  }
  if (ctrl && e.key == kKeyA) gField.point = 0, moveCursorTo(0);
  else if (ctrl && e.key == kKeyX) clearField();
  else insertKey(lead, e.ch);
  return false;
}

}  // namespace

void editLine(int column, int row, char* buffer, int capacity, KeyEvent* finalEvent) {
  gField = EditField{column, row, buffer, capacity, 0, 0, 0};
  gField.rows = screenLines();
  keepOnScreen();
  setCursor(gField.startColumn, gField.startRow);
  putString(buffer);
  gField.point = textLength();
  for (;;) {
    KeyEvent e;
    if (!waitKeyEvent(&e)) {
      e = KeyEvent{1, 0, 0, 0x1B};  // ESC
      buffer[0] = '\0';
    } else if (!actOn(e)) {
      continue;
    }
    if (finalEvent) *finalEvent = e;
    return;
  }
}

void editLineHere(char* buffer, int capacity, KeyEvent* finalEvent) {
  int column, row;
  getCursor(&column, &row);
  editLine(column, row, buffer, capacity, finalEvent);
}
