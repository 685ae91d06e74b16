// The pager. One set of state describes the page on display.
// A move by one row redraws one row; the console's scroll moves the rest.
#include "tabiro/viewer/pager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "protocol/moji_side_files.h"
#include "tabiro/console/screen.h"
#include "tabiro/viewer/screen_attributes.h"

namespace {

PagerState& pager() { return currentPager(); }

// The page's normal attribute is the one a cleared screen has.
constexpr char kAttributesOff[] = "\x1b[0;37m";

int rows() { return textBuffer().rows; }

// A row as the console gets it: tabs as blanks, the CR of a CR LF left
// out, every other control byte as "^" and its letter ("^[" for ESC, "^?"
// for DEL), so no byte of a document can drive the terminal; a lead byte
// that lost its partner (it would pair with whatever the console gets
// next) as a blank. At most the text columns are filled. Each of count
// byte offsets into the row (in ascending order) becomes the offset into
// out of the first cell starting at or after it.
size_t showRow(const char* row, size_t length, char* out, size_t* offsets = nullptr, int count = 0) {
  const int width = textBuffer().columns;
  // The LF after the row is looked at (a CR before it ends the line);
  // the bytes of a full row's successor are not.
  const char* end = row + length + (row[length] == '\n' ? 1 : 0);
  size_t n = 0;
  int columns = 0, next = 0;
  for (size_t i = 0; i < length;) {  // marks after the last column stay on the row
    while (next < count && offsets[next] <= i) offsets[next++] = n;
    RowCell cell = rowCell(row + i, end, columns);
    if (columns + cell.columns > width && cell.kind != CellKind::kTab) break;
    switch (cell.kind) {
      case CellKind::kPlain: out[n++] = row[i]; break;
      case CellKind::kPair:
        memcpy(out + n, row + i, size_t(cell.bytes));
        n += size_t(cell.bytes);
        break;
      case CellKind::kLoneLead: out[n++] = ' '; break;
      case CellKind::kTab:
        for (int k = 0; k < cell.columns && columns + k < width; ++k) out[n++] = ' ';
        break;
      case CellKind::kLineEnd: break;
      case CellKind::kControl:
        out[n++] = '^';
        out[n++] = char(static_cast<unsigned char>(row[i]) ^ 0x40);
        break;
    }
    columns += cell.columns;
    i += size_t(cell.bytes);
  }
  while (next < count) offsets[next++] = n;
  out[n] = '\0';
  return n;
}

// A row paints at most this many stretches (its runs and the search's
// match); past them a crowded row shows its text plain.
constexpr int kRowPiecesMax = 32;

// One stretch of the row's bytes and how it shows.
struct Piece {
  size_t from, to;
  uint8_t paint;
};

// The runs of the row and the match, as row offsets, outer runs first.
int rowPieces(const RowCursor* c, const char* markBegin, const char* markEnd, Piece* pieces) {
  const TextBuffer& t = textBuffer();
  const PagerState& pg = pager();
  int count = 0;
  size_t rowStart = size_t(c->row - t.textStart), rowEnd = rowStart + c->rowLength;
  if (t.runCount) {
    bool colours = screenColoursWanted();
    RunRange range = runsStartingIn(size_t(c->line - t.textStart), rowEnd);
    for (size_t i = range.first; i < range.last && count < kRowPiecesMax - 1; ++i) {
      const TextRun& r = t.runs[i];
      size_t from = r.begin > rowStart ? r.begin : rowStart, to = r.end < rowEnd ? r.end : rowEnd;
      if (from >= to) continue;
      uint8_t paint = paintOfKind(r.kind, colours);
      if (pg.linkTyped && r.kind == kAttrLink && long(r.number) == pg.typedLink) paint |= kPaintReverse;
      pieces[count++] = Piece{from - rowStart, to - rowStart, paint};
    }
  }
  if (markEnd > c->row && markBegin < c->row + c->rowLength) {
    size_t from = markBegin > c->row ? size_t(markBegin - c->row) : 0;
    size_t to = size_t(markEnd - c->row) < c->rowLength ? size_t(markEnd - c->row) : c->rowLength;
    if (from < to) pieces[count++] = Piece{from, to, kPaintReverse};
  }
  return count;
}

// The paint of the bytes from at: every piece over them, an inner run's
// colour over an outer one's.
uint8_t paintAt(const Piece* pieces, int count, size_t at) {
  uint8_t paint = 0;
  for (int i = 0; i < count; ++i) {
    if (at < pieces[i].from || at >= pieces[i].to) continue;
    uint8_t p = pieces[i].paint;
    if (p & kPaintColour) paint = uint8_t(paint & ~kPaintColour);
    paint |= p;
  }
  return paint;
}

}  // namespace

void drawRow(const RowCursor* c) { drawRowMarked(c, nullptr, nullptr); }

void drawRowMarked(const RowCursor* c, const char* markBegin, const char* markEnd) {
  char row[kRowBufferSize];
  Piece pieces[kRowPiecesMax];
  int count = rowPieces(c, markBegin, markEnd, pieces);
  if (count == 0) {
    showRow(c->row, c->rowLength, row);
    return putString(row);
  }
  // The stretches' ends, in order, become places in what the console gets.
  size_t at[2 * kRowPiecesMax + 1];
  int places = 0;
  for (int i = 0; i < count; ++i) {
    at[places++] = pieces[i].from;
    at[places++] = pieces[i].to;
  }
  std::sort(at, at + places);
  places = int(std::unique(at, at + places) - at);
  size_t shown[2 * kRowPiecesMax + 1];
  memcpy(shown, at, sizeof(size_t) * size_t(places));
  size_t n = showRow(c->row, c->rowLength, row, shown, places);
  uint8_t current = 0;
  size_t written = 0;
  char sequence[kPaintSequenceSize];
  for (int k = 0; k <= places; ++k) {
    size_t upTo = k < places ? shown[k] : n;
    if (upTo > written) {
      char kept = row[upTo];
      row[upTo] = '\0';
      putString(row + written);
      row[upTo] = kept;
      written = upTo;
    }
    if (k == places) break;
    uint8_t paint = paintAt(pieces, count, at[k]);
    if (paint == current) continue;
    paintSequence(current, paint, sequence);
    putString(sequence);
    current = paint;
  }
  if (current) putString(kAttributesOff);
}

void showTypedLink(bool typed, long number) {
  PagerState& pg = pager();
  bool was = pg.linkTyped;
  long before = pg.typedLink;
  pg.linkTyped = typed;
  pg.typedLink = number;
  if ((was == typed && (!typed || before == number)) || !textBuffer().runCount) return;
  const TextBuffer& t = textBuffer();
  int column = 0, line = 0;
  getCursor(&column, &line);
  RowCursor w = pg.top;
  for (int i = 0; i <= pg.bottomIndex; ++i) {
    size_t rowStart = size_t(w.row - t.textStart);
    RunRange range = runsStartingIn(size_t(w.line - t.textStart), rowStart + w.rowLength);
    bool shows = false;
    for (size_t k = range.first; k < range.last && !shows; ++k) {
      const TextRun& r = t.runs[k];
      long n = long(r.number);
      shows = r.kind == kAttrLink && r.end > rowStart && ((was && n == before) || (typed && n == number));
    }
    if (shows) {
      setCursor(0, i);
      drawRow(&w);
    }
    if (!nextRow(&w)) break;
  }
  setCursor(column, line);
}

void drawPageFrom(const RowCursor* c) {
  PagerState& pg = pager();
  clearScreen();
  pg.noteShown = false;  // the clear took it
  RowCursor w = *c;
  pg.top = *c;
  int i = 0;
  for (; i < rows(); ++i) {
    scrollUpAtBottom(rows());
    drawRow(&w);
    pg.bottom = w;
    pg.bottomIndex = i;
    if (!nextRow(&w)) break;
  }
  for (int k = i + 1; k < rows(); ++k) scrollUpAtBottom(rows());
}

void goTop() {
  RowCursor c;
  firstRow(&c);
  drawPageFrom(&c);
}

void goBottom() {
  PagerState& pg = pager();
  clearScreen();
  lastRow(&pg.top);
  pg.bottom = pg.top;
  pg.bottomIndex = 0;
  drawRow(&pg.top);
  scrollBack(rows() - 1);
}

void scrollBackRow() {
  PagerState& pg = pager();
  if (!prevRow(&pg.top)) return;
  if (pg.bottomIndex == rows() - 1) {
    prevRow(&pg.bottom);
  } else {
    ++pg.bottomIndex;
  }
  scrollDownFromTop();
  drawRow(&pg.top);
}

void scrollForwardRow() {
  PagerState& pg = pager();
  if (!nextRow(&pg.bottom)) return;
  nextRow(&pg.top);
  scrollUpAtBottom(rows());
  drawRow(&pg.bottom);
}

void scrollBack(int n) {
  for (int i = 0; i < n; ++i) scrollBackRow();
}

void scrollForward(int n) {
  for (int i = 0; i < n; ++i) scrollForwardRow();
}

void clearBottomLine() {
  PagerState& pg = pager();
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  if (pg.bottomIndex == rows() - 1) drawRow(&pg.bottom);
}

