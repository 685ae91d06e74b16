// Counting goes line by line: a line is one row when nothing wraps, else
// the rows measureRow finds in it.
#include "tabiro/viewer/page_position.h"

#include <cstring>

namespace {

TextBuffer& text() { return currentTextBuffer(); }

// What was counted for another text (freeing it forgets) or at another
// width is of no use.
RowCount& counted() {
  TextBuffer& t = text();
  if (t.counted.columns != t.columns || !t.counted.line) t.counted = RowCount{t.columns, -1, t.textStart, 0};
  return t.counted;
}

bool countable() {
  const TextBuffer& t = textBuffer();
  return size_t(t.textEnd - t.textStart) <= kCountedTextMax;
}

long rowsOfLine(const char* line) {
  if (textBuffer().noWrap) return 1;
  long rows = 1;
  for (RowMeasure m = measureRow(line); !m.endsLine; m = measureRow(m.next)) ++rows;
  return rows;
}

const char* lineAfter(const char* line) {
  const TextBuffer& t = textBuffer();
  const void* lf = memchr(line, '\n', size_t(t.textEnd - line));
  return lf ? static_cast<const char*>(lf) + 1 : t.textEnd;
}

const char* lineBefore(const char* line) {
  const char* floor = textBuffer().textStart;
  const char* p = line - 1;  // the LF that ends the line before
  while (p > floor && p[-1] != '\n') --p;
  return p;
}

// The number of the first row of the line starting at line, walked to
// from the place counted last.
long lineNumber(const char* line) {
  RowCount& c = counted();
  while (c.line < line) {
    c.index += rowsOfLine(c.line);
    c.line = lineAfter(c.line);
  }
  while (c.line > line) {
    c.line = lineBefore(c.line);
    c.index -= rowsOfLine(c.line);
  }
  return c.index;
}

}  // namespace

long textRowCount() {
  if (!countable()) return -1;
  RowCount& c = counted();
  if (c.total >= 0) return c.total;
  const TextBuffer& t = textBuffer();
  // From the place counted last to the end: the text's rows and the end's.
  long rows = c.index;
  for (const char* line = c.line; line < t.textEnd; line = lineAfter(line)) rows += rowsOfLine(line);
  c.total = rows;
  return rows;
}

long rowNumberOf(const RowCursor& row) {
  if (!countable()) return -1;
  const TextBuffer& t = textBuffer();
  RowCount& c = counted();
  // Walked from the nearest place whose number is known: the one counted
  // last, the start, or the last line once the rows are known.
  size_t fromCounted = size_t(row.line > c.line ? row.line - c.line : c.line - row.line);
  size_t fromStart = size_t(row.line - t.textStart), fromEnd = size_t(t.textEnd - row.line);
  if (fromStart < fromCounted && fromStart <= fromEnd) {
    c.line = t.textStart;
    c.index = 0;
  } else if (c.total >= 0 && fromEnd < fromCounted) {
    c.line = lineBefore(t.textEnd);
    c.index = c.total - rowsOfLine(c.line);
  }
  return lineNumber(row.line) + row.rowIndex;
}
