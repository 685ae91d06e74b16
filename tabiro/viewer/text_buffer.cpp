// The text block on display and its rows. Every scan stays inside the
// text: the sentinel LF before the text start stops backward searches and
// the LF that always ends the text stops forward ones.
#include "tabiro/viewer/text_buffer.h"

#include <cstring>

#include "common/dos_file.h"
#include "platform/file.h"
#include "platform/file_map.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "tabiro/console/screen.h"

namespace {

// One empty line with its sentinel in front, shown when nothing loaded.
const char kEmptyText[2] = {'\n', '\n'};

TextBuffer& text() { return currentTextBuffer(); }

// The sentinel and the LF appended after a text without one.
constexpr size_t kKeptBytes = 2;
constexpr size_t kReadPiece = 65535;

void useEmptyText() {
  TextBuffer& t = text();
  t.textStart = kEmptyText + 1;
  t.textEnd = kEmptyText + 2;
}

// The true start of the line after the one holding p: bounded searches
// repeated, so a line longer than one search is still one line.
const char* lineAfter(const char* p) {
  const char* n = nextLineStart(p);
  while (n[-1] != '\n') n = nextLineStart(n);
  return n;
}

// The true start of the line before the one starting at p.
const char* lineBefore(const char* p) {
  const char* s = prevLineStart(p);
  while (s[-1] != '\n') s = prevLineStart(s);
  return s;
}

void placeCursor(RowCursor* c, const char* line, const char* row, int index, size_t length) {
  c->line = line;
  c->row = row;
  c->rowIndex = index;
  c->rowLength = length;
}

// A row that filled its columns ends after byte q.
RowMeasure fullRow(const char* p, const char* q) { return {size_t(q - p), q, false}; }

// Reads up to size bytes into to; the count actually read.
size_t readAll(int handle, char* to, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t piece = size - done < kReadPiece ? size - done : kReadPiece;
    long got = hostRead(handle, to + done, piece);
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

// The text of size bytes in the block: a view of the file where it can be
// mapped (a large text then costs only the pages shown), else read into an
// allocation. The block is granted under the same bound either way. The
// bytes in the block, or 0 when there is no block.
size_t fillBlock(int handle, size_t size) {
  TextBuffer& t = text();
  if (!hostGrantBlock(size + kKeptBytes)) return 0;
  if (char* view = hostMapFileOnDemand(handle, size, kKeptBytes - 1)) {
    t.block = view - 1;
    t.viewLength = size;
    return size;
  }
  t.block = static_cast<char*>(hostAlloc(size + kKeptBytes));
  return t.block ? readAll(handle, t.block + 1, size) : 0;
}

// A load with the file open: a block as large as the file and the free
// memory less kKeptBytes allow, the text after a line end, one
// end-of-file mark dropped and a last line end added. 0 (also for an
// empty text, which leaves no block), or 1 when there is no block.
int loadOpenFile(int handle) {
  TextBuffer& t = text();
  int64_t length = dosFileLength(handle);
  size_t size = length > 0 ? size_t(length) : 0;
  t.available = hostFreeMemory();
  if (t.available <= kKeptBytes) return 1;
  if (size > t.available - kKeptBytes) size = t.available - kKeptBytes;
  if (size == 0) return 0;
  size_t n = fillBlock(handle, size);
  if (!t.block) return 1;
  t.block[0] = '\n';
  char* start = t.block + 1;
  if (n > 0 && start[n - 1] == 0x1A) --n;  // the end-of-file mark, one only
  if (n == 0) {  // nothing left: the empty text, not an empty row of our own
    freeTextBlock(&t);
    return 0;
  }
  if (start[n - 1] != '\n') start[n++] = '\n';
  t.textStart = start;
  t.textEnd = start + n;
  return 0;
}

}  // namespace

void openTextBuffer(TextBuffer* t) {
  *t = TextBuffer{nullptr, 0, kEmptyText + 1, kEmptyText + 2, 0, 0, 24, kTextColumns, -1, nullptr, 0, {}};
}

void freeTextBlock(TextBuffer* t) {
  if (t->viewLength)
    hostUnmapFileOnDemand(t->block + 1, t->viewLength, kKeptBytes - 1);
  else
    hostFree(t->block);
  if (t->viewHandle >= 0) hostClose(t->viewHandle);
  t->block = nullptr;
  t->viewLength = 0;
  t->viewHandle = -1;
  hostFree(t->runs);
  t->runs = nullptr;
  t->runCount = 0;
  t->counted = RowCount{};
}

const TextBuffer& textBuffer() { return text(); }

RowCell rowCell(const char* q, const char* end, int column) {
  unsigned char b = static_cast<unsigned char>(*q);
  if (b == '\t') return {CellKind::kTab, kTabStop - column % kTabStop, 1};
  if (b == '\r' && q + 1 < end && q[1] == '\n') return {CellKind::kLineEnd, 0, 1};
  if (b < 0x20 || b == 0x7F) return {CellKind::kControl, 2, 1};
  // Leads by their byte range, 0x80 too, as the text view always read
  // them. A lead byte whose next byte is no trail (the LF, a control)
  // stands alone, so that next byte is measured and shown on its own.
  const TextCode code = hostTextCode();
  if (!textIsLead(code, b, ByteReading::kByteRange)) return {CellKind::kPlain, 1, 1};
  size_t n = textCharLength(code, q, size_t(end - q), ByteReading::kByteRange);
  if (n > 1) return {CellKind::kPair, hostCharWidth(q, n), int(n)};
  return {CellKind::kLoneLead, 1, 1};
}

// Whether the character at q takes no column (a combining mark, a
// joiner): it stays on the row of the character it marks.
bool zeroWidthAt(const char* q, const char* end) {
  if (q >= end || *q == '\n') return false;
  RowCell cell = rowCell(q, end, 0);
  return cell.kind == CellKind::kPair && cell.columns == 0;
}

RowMeasure measureRow(const char* p) {
  const char* end = text().textEnd;
  const int width = text().columns;
  int columns = 0;
  const char* q = p;
  while (q < end) {
    if (*q == '\n') return {size_t(q - p), q + 1, true};
    RowCell cell = rowCell(q, end, columns);
    if (columns + cell.columns > width) {
      // A tab fills the rest of the row; anything wider starts the next.
      if (cell.kind != CellKind::kTab) return fullRow(p, q);
      cell.columns = width - columns;
    }
    // However many marks pile on its characters, a row fits the pager's
    // buffer.
    if (q - p + cell.bytes > kRowBytesMax) return fullRow(p, q);
    columns += cell.columns;
    q += cell.bytes;
    if (columns == width) {
      while (zeroWidthAt(q, end) && size_t(q - p) + kTextCharMax <= size_t(kRowBytesMax)) q += rowCell(q, end, 0).bytes;
      return fullRow(p, q);
    }
  }
  return {size_t(q - p), q, true};
}

bool rowStart(const char* line, int n, RowCursor* out) {
  const char* p = line;
  for (int i = 0; i < n; ++i) {
    RowMeasure m = measureRow(p);
    if (m.endsLine) return false;
    p = m.next;
  }
  placeCursor(out, line, p, n, measureRow(p).length);
  return true;
}

void lastRowOf(const char* line, RowCursor* out) {
  const char* p = line;
  for (int i = 0;; ++i) {
    RowMeasure m = measureRow(p);
    if (m.endsLine) return placeCursor(out, line, p, i, m.length);
    p = m.next;
  }
}

const char* nextLineStart(const char* p) {
  const TextBuffer& t = text();
  size_t left = p < t.textEnd ? size_t(t.textEnd - p) : 0;
  const void* lf = memchr(p, '\n', left < kLineSearchSpan ? left : kLineSearchSpan);
  return lf ? static_cast<const char*>(lf) + 1 : p + kLineSearchSpan;
}

const char* prevLineStart(const char* p) {
  const TextBuffer& t = text();
  const char* floor = t.textStart - 1;  // the sentinel LF
  const char* q = p - 2;
  for (size_t looked = 0; looked < kLineSearchSpan; ++looked, --q) {
    if (q <= floor) return t.textStart;
    if (*q == '\n') return q + 1;
  }
  return p - kLineSearchSpan;
}

void firstRow(RowCursor* c) {
  const TextBuffer& t = text();
  placeCursor(c, t.textStart, t.textStart, 0, measureRow(t.textStart).length);
}

void lastRow(RowCursor* c) {
  const TextBuffer& t = text();
  placeCursor(c, t.textEnd, t.textEnd, 0, 0);
  prevRow(c);
}

bool nextRow(RowCursor* c) {
  const TextBuffer& t = text();
  const char* n;
  if (t.noWrap) {
    n = lineAfter(c->line);
  } else {
    RowMeasure m = measureRow(c->row);
    if (!m.endsLine) {
      placeCursor(c, c->line, m.next, c->rowIndex + 1, measureRow(m.next).length);
      return true;
    }
    n = m.next;
  }
  if (n >= t.textEnd) return false;
  size_t length = t.noWrap ? size_t(lineAfter(n) - n - 1) : measureRow(n).length;
  placeCursor(c, n, n, 0, length);
  return true;
}

bool prevRow(RowCursor* c) {
  const TextBuffer& t = text();
  if (!t.noWrap && c->rowIndex > 0) return rowStart(c->line, c->rowIndex - 1, c);
  if (c->line <= t.textStart) return false;
  const char* p = lineBefore(c->line);
  if (t.noWrap) {
    placeCursor(c, p, p, 0, size_t(c->line - p - 1));
  } else {
    lastRowOf(p, c);
  }
  return true;
}

void rowNumber(long n, RowCursor* c) {
  firstRow(c);
  for (long i = 0; i < n && nextRow(c); ++i) {
  }
}

void savePosition(const RowCursor* top, SavedPosition* saved) {
  saved->lineOffset = uint64_t(top->line - text().textStart);
  saved->rowIndex = uint32_t(top->rowIndex);
}

RowCursor rowNearOffset(size_t offset) {
  const TextBuffer& t = text();
  RowCursor c;
  if (offset >= size_t(t.textEnd - t.textStart)) {
    lastRow(&c);
    return c;
  }
  const char* line = t.textStart + offset;
  while (line > t.textStart && line[-1] != '\n') --line;
  placeCursor(&c, line, line, 0, measureRow(line).length);
  return c;
}

RowCursor restorePosition(const SavedPosition* saved) {
  const TextBuffer& t = text();
  RowCursor c;
  // A text that came back shorter than the position: its last row.
  if (saved->lineOffset >= size_t(t.textEnd - t.textStart)) {
    lastRow(&c);
    return c;
  }
  const char* line = t.textStart + saved->lineOffset;
  if (!rowStart(line, saved->rowIndex, &c)) placeCursor(&c, line, line, 0, measureRow(line).length);
  return c;
}

void releaseText() {
  freeTextBlock(&text());
  useEmptyText();
  showFunctionKeyLine(true);
  clearScreen();
}

bool trimToShrunkFile() {
  TextBuffer& t = text();
  // Looked at after every move: a file cut inside the page last shown
  // faults nowhere, its tail just reads as zeros.
  hostTakeViewFault();
  if (t.viewLength == 0 || t.viewHandle < 0) return false;
  int64_t length = dosFileLength(t.viewHandle);
  if (length < 0) return false;
  size_t left = size_t(length);
  if (left >= size_t(t.textEnd - t.textStart)) return false;
  if (left == 0) {
    useEmptyText();
    t.counted = RowCount{};
    return true;
  }
  // The text ends inside the view (left < viewLength), so its LF has room.
  char* start = t.block + 1;
  if (start[left - 1] != '\n') start[left++] = '\n';
  t.textEnd = start + left;
  t.counted = RowCount{};  // the rows past the cut are gone
  return true;
}

int loadText(const char* path, bool noWrap) {
  TextBuffer& t = text();
  releaseText();
  int result = 1;
  // A work file of the browser's own or the user's file by its real path
  // (a local page read where it lies): never read through a link or
  // waited on as a FIFO.
  int handle = hostOpenOwnFile(path, kOpenRead);
  if (handle >= 0) {
    result = loadOpenFile(handle);
    // A view keeps its file open: its length is read anew if it shrinks.
    if (t.viewLength)
      t.viewHandle = handle;
    else
      hostClose(handle);
  }
  if (!t.block) useEmptyText();
  showFunctionKeyLine(false);
  // The last row is the bottom line's: notes, prompts, where the reader is.
  int lines = screenLines();
  t.rows = int16_t(lines > 1 ? lines - 1 : lines);
  t.columns = int16_t(screenTextColumns());
  t.noWrap = noWrap ? 1 : 0;
  return result;
}
