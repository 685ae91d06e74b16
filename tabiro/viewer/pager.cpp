// The pager. One set of state describes the page on display.
// A move by one row redraws one row; the console's scroll moves the rest.
#include "tabiro/viewer/pager.h"

#include <cstdint>
#include <cstring>

#include "tabiro/console/screen.h"

namespace {

PagerState& pager() { return currentPager(); }

// The match of a search stands out in reverse video; the page's normal
// attribute is the one a cleared screen has.
constexpr char kReverseOn[] = "\x1b[7m";
constexpr char kAttributesOff[] = "\x1b[0;37m";

int rows() { return textBuffer().rows; }

// A row as the console gets it: tabs as blanks, the CR of a CR LF left
// out, every other control byte as "^" and its letter ("^[" for ESC, "^?"
// for DEL), so no byte of a document can drive the terminal; a lead byte
// that lost its partner (it would pair with whatever the console gets
// next) as a blank. At most the text columns are filled. A mark's byte
// offsets into the row become offsets into out: the first cell starting at
// or after each.
struct RowMark {
  size_t from, to;
};
size_t showRow(const char* row, size_t length, char* out, RowMark* mark = nullptr) {
  size_t markAt[2] = {SIZE_MAX, SIZE_MAX};
  const int width = textBuffer().columns;
  // The LF after the row is looked at (a CR before it ends the line);
  // the bytes of a full row's successor are not.
  const char* end = row + length + (row[length] == '\n' ? 1 : 0);
  size_t n = 0;
  int columns = 0;
  for (size_t i = 0; i < length;) {  // marks after the last column stay on the row
    if (mark && markAt[0] == SIZE_MAX && i >= mark->from) markAt[0] = n;
    if (mark && markAt[1] == SIZE_MAX && i >= mark->to) markAt[1] = n;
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
  out[n] = '\0';
  if (mark) {
    mark->from = markAt[0] == SIZE_MAX ? n : markAt[0];
    mark->to = markAt[1] == SIZE_MAX ? n : markAt[1];
  }
  return n;
}

}  // namespace

void drawRow(const RowCursor* c) { drawRowMarked(c, nullptr, nullptr); }

void drawRowMarked(const RowCursor* c, const char* markBegin, const char* markEnd) {
  char row[kRowBufferSize];
  // The mark as places in the row the console gets.
  size_t from = markBegin > c->row ? size_t(markBegin - c->row) : 0;
  size_t to = markEnd > c->row ? size_t(markEnd - c->row) : 0;
  RowMark mark = {from, to};
  size_t n = showRow(c->row, c->rowLength, row, markEnd ? &mark : nullptr);
  from = markEnd ? mark.from : n;
  to = markEnd ? mark.to : n;
  if (from >= to) return putString(row);
  char kept = row[from];
  row[from] = '\0';
  putString(row);
  row[from] = kept;
  putString(kReverseOn);
  kept = row[to];
  row[to] = '\0';
  putString(row + from);
  row[to] = kept;
  putString(kAttributesOff);
  putString(row + to);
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

