// The pager. One set of state describes the page on display.
// A move by one row redraws one row; the console's scroll moves the rest.
#include "tabiro/viewer/pager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <cstdio>

#include "common/url_display.h"
#include "protocol/moji_side_files.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/page_position.h"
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

namespace {

// The rows on the screen, of all, and the share of the text down to the
// last; a text too large to count gives its share by bytes.
void positionText(char* out, size_t size) {
  const PagerState& pg = pager();
  const TextBuffer& t = textBuffer();
  long total = textRowCount(), top = total >= 0 ? rowNumberOf(pg.top) : -1;
  char text[96];
  if (total > 0 && top >= 0) {
    long last = top + pg.bottomIndex + 1;
    snprintf(text, sizeof text, tabiroText(kPositionText), top + 1, last, total, last * 100 / total);
  } else {
    size_t length = size_t(t.textEnd - t.textStart), seen = size_t(measureRow(pg.bottom.row).next - t.textStart);
    snprintf(text, sizeof text, tabiroText(kShareText), long(length ? uint64_t(seen) * 100 / length : 100));
  }
  cutToColumns(text, t.columns, tabiroText(kEllipsisText), out, size);
}

// The page's bottom line is its own when the screen has a row more than
// the text.
bool hasPositionLine() { return rows() < screenLines(); }

// One row on and one row back, the bottom line left to be drawn again.
bool forwardOneRow() {
  PagerState& pg = pager();
  if (!nextRow(&pg.bottom)) return false;
  nextRow(&pg.top);
  if (!hasPositionLine()) {
    scrollUpAtBottom(rows());
    drawRow(&pg.bottom);
    return true;
  }
  // The bottom line goes up with the page, blank, and takes the new row.
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  scrollUpAtBottom(rows());
  setCursor(0, rows() - 1);
  drawRow(&pg.bottom);
  return true;
}

bool backOneRow() {
  PagerState& pg = pager();
  if (!prevRow(&pg.top)) return false;
  if (pg.bottomIndex == rows() - 1) {
    prevRow(&pg.bottom);
  } else {
    ++pg.bottomIndex;
  }
  scrollDownFromTop();  // the last row moves onto the bottom line, which is drawn again after
  drawRow(&pg.top);
  return true;
}

}  // namespace

void showPosition() {
  PagerState& pg = pager();
  if (!pg.pageShown || pg.noteShown || !hasPositionLine()) return;
  char line[4 * kScreenColumnsMax + 1];
  positionText(line, sizeof line);
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  putString(line);
}

void drawPageFrom(const RowCursor* c) {
  PagerState& pg = pager();
  clearScreen();
  pg.noteShown = false;  // the clear took it
  RowCursor w = *c;
  pg.top = *c;
  for (int i = 0; i < rows(); ++i) {
    setCursor(0, i);
    drawRow(&w);
    pg.bottom = w;
    pg.bottomIndex = i;
    if (!nextRow(&w)) break;
  }
  showPosition();
}

void goTop() {
  RowCursor c;
  firstRow(&c);
  drawPageFrom(&c);
}

void goBottom() {
  RowCursor c;
  lastRow(&c);
  for (int i = 1; i < rows() && prevRow(&c); ++i) {
  }
  drawPageFrom(&c);
}

void scrollBackRow() { scrollBack(1); }

void scrollForwardRow() { scrollForward(1); }

void scrollBack(int n) {
  bool moved = false;
  for (int i = 0; i < n && backOneRow(); ++i) moved = true;
  if (moved) showPosition();
}

void scrollForward(int n) {
  bool moved = false;
  for (int i = 0; i < n && forwardOneRow(); ++i) moved = true;
  if (moved) showPosition();
}

void clearBottomLine() {
  PagerState& pg = pager();
  if (hasPositionLine() && pg.pageShown && !pg.noteShown) return showPosition();
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  if (!hasPositionLine() && pg.bottomIndex == rows() - 1) drawRow(&pg.bottom);
}
