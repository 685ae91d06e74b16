// The text buffer: the one text block on display, and the row arithmetic
// that turns it into display rows (by the text code, at most the console's
// columns less one: 79 on a console of 80; a character takes its display
// width, a double-byte one two columns, a UTF-8 one as the terminal draws
// it, a combining mark none; wrapped or one row per line; a TAB to the
// next stop of 8, every other control byte two columns, as the pager shows
// it: "^["). No line index is kept; rows are measured on demand from a
// line start, and a RowCursor caches the last result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kTextColumns: a row never uses the 80th column

// A forward or backward line search looks at no more than this many bytes.
constexpr size_t kLineSearchSpan = 1024;

// A row holds at most this many bytes: a row of the widest console in
// four-byte characters, and the marks a character of UTF-8 may carry
// (they take no column) count against it too. A Shift_JIS row, a byte a
// column, never comes near.
constexpr int kRowBytesMax = 4 * kScreenColumnsMax;

// A run of a screen attribute over bytes of the text (screen_attributes.h).
struct TextRun {
  size_t begin, end;  // from the text start, end past the run's last byte
  uint32_t number;    // a link's number
  uint8_t kind;       // an AttributeKind (protocol/moji_side_files.h)
};

// What is known of the text's rows at a row width (page_position.h):
// counted once, kept until the text or the width changes.
struct RowCount {
  int16_t columns;   // the width they were counted at; 0: nothing known
  long total;        // the text's rows, -1 until counted
  const char* line;  // a line start whose first row's number is known
  long index;        // that number, from 0
};

// The viewer's state record holds the one in use (viewer_state.h).
struct TextBuffer {
  // The block: the sentinel LF, then the text. A file view when viewLength
  // is not 0 (the text is the file's own pages, read as they are shown),
  // else an allocation; null for the built-in empty text.
  char* block;
  size_t viewLength;      // the file bytes in view; 0: block is allocated
  const char* textStart;  // the byte before it is always an LF
  const char* textEnd;    // one past the last byte, which is always an LF
  size_t available;       // the host bound seen by the last load
  uint8_t noWrap;         // non-zero: every line is one row
  int16_t rows;           // text rows on the screen
  int16_t columns;        // text columns of a row (kTextColumns on a console of 80)
  int viewHandle;         // the file of a view, open while it lasts; else -1
  // The screen attributes of the text, in order of their start; null for
  // none. Freed with the block.
  TextRun* runs;
  size_t runCount;
  RowCount counted;
};

struct RowCursor {
  const char* line;   // first byte of the line
  const char* row;    // first byte of the row
  int rowIndex;       // row within its line, from 0
  size_t rowLength;   // bytes in the row, the LF not counted
};

// Wide enough for any text the host loads and any line in it: a line of
// a wrapped text can have far more than 65,535 rows.
struct SavedPosition {
  uint64_t lineOffset;  // text start to the line holding the top row
  uint32_t rowIndex;    // the top row within that line
};

// A TAB advances to the next multiple of this many columns.
constexpr int kTabStop = 8;

// One unit of a row as it is shown: its columns and its bytes.
enum class CellKind : uint8_t {
  kPlain,    // a single-byte character, one column
  kPair,     // a lead byte and its trail: one character of its width
  kLoneLead, // a lead byte without a trail after it: one blank column
  kTab,      // blanks to the next tab stop
  kLineEnd,  // the CR of a CR LF: nothing
  kControl,  // any other control byte or DEL: "^" and a letter, two columns
};
struct RowCell {
  CellKind kind;
  int columns;
  int bytes;
};
// The unit at q when the row has reached column; end bounds the look at
// the bytes after q (a trail, the LF after a CR).
RowCell rowCell(const char* q, const char* end, int column);

// What measureRow finds for the row starting at p.
struct RowMeasure {
  size_t length;
  const char* next;  // start of the following row
  bool endsLine;
};

// The built-in empty text on a 24-row screen, nothing loaded.
void openTextBuffer(TextBuffer* t);
// Frees the block without touching the screen.
void freeTextBlock(TextBuffer* t);

const TextBuffer& textBuffer();
// The buffer of the viewer state in use (kept by viewer_state.cpp).
TextBuffer& currentTextBuffer();

// 0 when loaded (an empty file included), 1 when the file cannot be
// opened or no memory is granted; either way something is shown.
int loadText(const char* path, bool noWrap);
// Frees the block; shows the function-key line and clears the screen.
void releaseText();
// When the file of a view is now shorter than the text (the user's file
// cut while shown): the text made what is left of the file, ended by an
// LF, and true; false when the text is as it was. The cursors the
// caller holds may point past the new end.
bool trimToShrunkFile();

void firstRow(RowCursor* c);
void lastRow(RowCursor* c);
// False, the cursor unchanged, at the end or start of the text.
bool nextRow(RowCursor* c);
bool prevRow(RowCursor* c);

// Row n of the text from its first (0), or its last row when it has fewer.
void rowNumber(long n, RowCursor* c);

void savePosition(const RowCursor* top, SavedPosition* saved);
// The first row of the line holding the byte at offset (the last row
// when the text is shorter).
RowCursor rowNearOffset(size_t offset);
RowCursor restorePosition(const SavedPosition* saved);

// The row routines underneath.
RowMeasure measureRow(const char* p);
// Row n of the line starting at line; false when the line has fewer rows.
bool rowStart(const char* line, int n, RowCursor* out);
// The last row of the line (its index and length).
void lastRowOf(const char* line, RowCursor* out);
// The bounded searches: the byte after the next LF within 1024 bytes from
// p, else p + 1024; the start of the line before the one at p, else
// p - 1024.
const char* nextLineStart(const char* p);
const char* prevLineStart(const char* p);
