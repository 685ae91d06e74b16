// The line editor: the field of one edit (its place on the screen and the
// insertion point, kept by editLine while the edit lasts), the 80-column
// position model that mirrors the console's wrap, and the key actions.
//
// At the bottom edge the field follows the screen: before text is drawn
// that would end below the last row, the screen is scrolled up by the rows
// needed and the field's start row moves up with it, so the model and the
// console stay in step.
//
// On the PC-9801 line a character of several bytes arrives as a key event
// a byte (a Shift_JIS lead, then its trail; a UTF-8 lead, then its
// trails); the bytes wait until the character is whole and it is inserted
// as one, so the field never holds part of one and the cursor never stands
// inside one. A character takes its display width on the screen.
#include "tabiro/console/line_editor.h"

#include <cstring>

#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"

namespace {

enum : uint8_t {
  kKeyEsc = 0x00, kKeyBs = 0x0E, kKeyE = 0x12, kKeyReturn = 0x1C, kKeyA = 0x1D, kKeyX = 0x2A,
  kKeyRollUp = 0x36, kKeyRollDown = 0x37, kKeyDel = 0x39, kKeyLeft = 0x3B, kKeyRight = 0x3C,
  kKeyClr = 0x3E, kKeyHelp = 0x3F, kKeyTReturn = 0x79,
};

struct EditField {
  int startColumn, startRow;
  char* buffer;
  int capacity;
  int point;       // insertion point
  int rows;        // the screen's rows, asked once per edit
};

// The bytes of a character typed a byte a key, gathered until it is whole.
struct Gathered {
  uint8_t bytes[kTextCharMax];
  int length;
};

// Takes one typed byte: the length of the character now whole in g->bytes,
// or 0 while it waits for more or when the byte starts none (a control, a
// trail without its lead, UTF-8's bytes that never start a character). A
// byte that breaks a waiting character drops it and is read afresh.
int gatherByte(Gathered* g, uint8_t b) {
  const TextCode code = hostTextCode();
  if (g->length && textIsTrail(code, b)) {
    g->bytes[g->length++] = b;
    int need = int(textLeadLength(code, g->bytes[0]));
    if (g->length < need) return 0;
    int n = g->length;
    g->length = 0;
    return textValidLength(code, g->bytes, size_t(n)) == size_t(n) ? n : 0;
  }
  g->length = 0;
  if (textIsLead(code, b)) {
    g->bytes[g->length++] = b;
    return 0;
  }
  if (b < 0x20 || (code == TextCode::kUtf8 && b >= 0x80)) return 0;
  g->bytes[0] = b;
  return 1;
}

// A key's character: a byte to gather, or a Shift_JIS pair whole in the
// word (the PC-88VA's keyboard). The character's length in g->bytes, or 0.
int gatherKey(Gathered* g, uint16_t c) {
  if (c < 0x100) return gatherByte(g, uint8_t(c));
  g->length = 0;
  g->bytes[0] = uint8_t(c >> 8);
  g->bytes[1] = uint8_t(c & 0xFF);
  return textValidLength(hostTextCode(), g->bytes, 2) == 2 ? 2 : 0;
}

int textLength(const EditField& f) { return int(strlen(f.buffer)); }

// One character of width w at *column, *row, as the console writes it.
void step(int w, int* column, int* row) {
  const int columns = screenColumns();
  if (w == 0) return;  // a mark stands on the character before it
  if (*column < columns - 2) {
    *column += w;
  } else if (*column == columns - 2 && w == 1) {
    *column = columns - 1;
  } else if (*column == columns - 2) {
    *column = 0;
    ++*row;
  } else if (w == 2) {  // it does not fit in the last column
    *column = 2;
    ++*row;
  } else {
    *column = 0;
    ++*row;
  }
}

// The bytes and columns of the character at i, read as the console draws
// it: a lead byte takes the byte after it whatever that is.
int bytesAt(const EditField& f, int i) { return int(textLeadLength(hostTextCode(), uint8_t(f.buffer[i]))); }
int widthAt(const EditField& f, int i) { return hostCharWidth(f.buffer + i, size_t(bytesAt(f, i))); }

void fieldPositionOf(const EditField& f, int position, int* column, int* row) {
  *column = f.startColumn;
  *row = f.startRow;
  for (int i = 0; i < position;) {
    int n = bytesAt(f, i);
    if (i + n > position) break;
    step(widthAt(f, i), column, row);
    i += n;
  }
  if (*column == screenColumns() - 1 && widthAt(f, position) == 2) {
    *column = 0;
    ++*row;
  }
}

void moveCursorTo(const EditField& f, int position) {
  int column, row;
  fieldPositionOf(f, position, &column, &row);
  setCursor(column, row);
}

// Scrolls so that the whole text, as the buffer now holds it, fits above
// the bottom edge.
void keepOnScreen(EditField& f) {
  int column, row;
  fieldPositionOf(f, textLength(f), &column, &row);
  for (int last = f.rows - 1; row > last && f.startRow > 0; --row) {
    scrollUpAtBottom(f.rows);
    f.startRow--;
  }
}

// The size of the character at position (0 at the end), by the byte
// classifier walked from the start, as cursor moves and deletion read it.
int charSize(const EditField& f, int position) {
  return int(textNextChar(hostTextCode(), f.buffer, size_t(position))) - position;
}

void moveLeft(EditField& f) {
  if (f.point == 0) return;
  f.point = int(textPrevChar(hostTextCode(), f.buffer, size_t(f.point)));
  moveCursorTo(f, f.point);
}

void moveRight(EditField& f) {
  f.point += charSize(f, f.point);
  moveCursorTo(f, f.point);
}

void deleteHere(EditField& f) {
  int n = charSize(f, f.point);
  if (n == 0) return;
  char* at = f.buffer + f.point;
  memmove(at, at + n, strlen(at + n) + 1);
  moveCursorTo(f, f.point);
  putString(at);
  putString("   ");  // the freed cells: up to a double-byte character and one more
  moveCursorTo(f, f.point);
}

void moveTo(EditField& f, int position) {
  f.point = position;
  moveCursorTo(f, position);
}

void clearField(EditField& f) {
  int endColumn, endRow;
  fieldPositionOf(f, textLength(f), &endColumn, &endRow);
  moveCursorTo(f, 0);
  int cells = (endRow - f.startRow) * screenColumns() + (endColumn - f.startColumn);
  for (int i = 0; i < cells; ++i) putChar(' ');
  f.buffer[0] = '\0';
  f.point = 0;
  moveCursorTo(f, 0);
}

void insertCharacter(EditField& f, const uint8_t* bytes, int n) {
  int length = textLength(f);
  if (length + n >= f.capacity) return;
  char* at = f.buffer + f.point;
  memmove(at + n, at, size_t(length - f.point) + 1);
  memcpy(at, bytes, size_t(n));
  keepOnScreen(f);
  moveCursorTo(f, f.point);
  putString(at);
  f.point += n;
  moveCursorTo(f, f.point);
}

// A character key: the bytes of a character wait until it is whole.
void insertKey(EditField& f, Gathered* g, uint16_t c) {
  int n = gatherKey(g, c);
  if (n) insertCharacter(f, g->bytes, n);
}

// Acts on one key; true when it ends the edit (RETURN, TRETURN or ESC).
// The console's HOME/CLR key goes to the start as Home does on every
// terminal, and clears with SHIFT (the console's CLR); HELP, the
// terminal's End, goes to the end.
bool actOn(EditField& f, Gathered* typed, const KeyEvent& e) {
  bool ctrl = (e.shift & kCtrlBit) != 0;
  bool shift = (e.shift & kShiftBit) != 0;
  Gathered waiting = *typed;  // any key but a character's next byte drops it
  typed->length = 0;
  switch (e.key) {
    case kKeyReturn: case kKeyTReturn: case kKeyEsc: return true;
    case kKeyBs:
      if (f.point > 0) {
        moveLeft(f);
        deleteHere(f);
      }
      return false;
    case kKeyDel: deleteHere(f); return false;
    case kKeyLeft: moveLeft(f); return false;
    case kKeyRight: moveRight(f); return false;
    case kKeyClr: shift ? clearField(f) : moveTo(f, 0); return false;
    case kKeyHelp: moveTo(f, textLength(f)); return false;
    default: break;
  }
  if (ctrl && e.key == kKeyA) {
    moveTo(f, 0);
  } else if (ctrl && e.key == kKeyE) {
    moveTo(f, textLength(f));
  } else if (ctrl && e.key == kKeyX) {
    clearField(f);
  } else {
    *typed = waiting;
    insertKey(f, typed, e.ch);
  }
  return false;
}

// The hidden edit: nothing is drawn, so a password never reaches the
// screen; BS and CLR still work on what was typed.
int runSecretEdit(char* buffer, int capacity) {
  const TextCode code = hostTextCode();
  buffer[0] = '\0';
  int length = 0;
  Gathered typed{};
  for (;;) {
    KeyEvent e;
    if (!waitKeyEvent(&e) || e.key == kKeyEsc) {
      memset(buffer, 0, size_t(capacity));
      return kEditCancelled;
    }
    if (e.key == kKeyReturn || e.key == kKeyTReturn) return kEditTaken;
    if (e.key == kKeyBs) {
      typed.length = 0;
      if (length > 0) length = int(textPrevChar(code, buffer, size_t(length)));
    } else if (e.key == kKeyClr) {
      typed.length = 0;
      length = 0;
    } else if (int n = gatherKey(&typed, e.ch); n && length + n < capacity) {
      memcpy(buffer + length, typed.bytes, size_t(n));
      length += n;
    }
    buffer[length] = '\0';
  }
}

// The edit's result for a paging key, or kEditTaken for any other.
int pagingResult(const KeyEvent& e) {
  if ((e.shift & kModifierMask) != 0) return kEditTaken;
  return e.key == kKeyRollUp ? kEditPageOn : e.key == kKeyRollDown ? kEditPageBack : kEditTaken;
}

int runEdit(int column, int row, char* buffer, int capacity, KeyEvent* finalEvent, bool paging) {
  EditField f{column, row, buffer, capacity, 0, 0};
  Gathered typed{};
  f.rows = screenLines();
  keepOnScreen(f);
  setCursor(f.startColumn, f.startRow);
  putString(buffer);
  f.point = textLength(f);
  for (;;) {
    KeyEvent e;
    int turn = kEditTaken;
    if (!waitKeyEvent(&e)) {
      e = KeyEvent{1, 0, 0, 0x1B};  // ESC
      buffer[0] = '\0';
    } else if (paging && (turn = pagingResult(e)) != kEditTaken) {
      typed.length = 0;
    } else if (!actOn(f, &typed, e)) {
      continue;
    }
    if (finalEvent) *finalEvent = e;
    if (turn != kEditTaken) return turn;
    return e.key == kKeyEsc ? kEditCancelled : kEditTaken;
  }
}

int editHere(char* buffer, int capacity, KeyEvent* finalEvent, bool paging) {
  int column, row;
  getCursor(&column, &row);
  return runEdit(column, row, buffer, capacity, finalEvent, paging);
}

}  // namespace

int editLine(int column, int row, char* buffer, int capacity, KeyEvent* finalEvent) {
  return runEdit(column, row, buffer, capacity, finalEvent, false);
}

int editLineHere(char* buffer, int capacity, KeyEvent* finalEvent) {
  return editHere(buffer, capacity, finalEvent, false);
}

int editLineOrPageHere(char* buffer, int capacity, KeyEvent* finalEvent) {
  return editHere(buffer, capacity, finalEvent, true);
}

int editSecretHere(char* buffer, int capacity) { return runSecretEdit(buffer, capacity); }
