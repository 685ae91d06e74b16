// The runs are read once, when the page is shown: rows become line starts
// by one walk down the text, columns become bytes by the row cells the
// pager draws.
#include "tabiro/viewer/screen_attributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "protocol/moji_side_files.h"
#include "tabiro/config/settings.h"
#include "tabiro/viewer/text_buffer.h"

namespace {

// The runs come in a block grown as they are read.
constexpr size_t kFirstRuns = 256;

// The console's colours (30 + n).
enum : uint8_t { kGreen = 2, kYellow = 3, kCyan = 6 };

constexpr uint8_t colour(uint8_t n) { return uint8_t(n << kPaintColourShift); }

struct KindPaint {
  uint8_t withColours, without;
};
// By AttributeKind: a field stands in reverse where it has no colour.
constexpr KindPaint kKindPaints[kAttrKindCount] = {
    {uint8_t(kPaintUnderline | colour(kCyan)), kPaintUnderline},  // link
    {kPaintBold, kPaintBold},                                     // heading
    {kPaintBold, kPaintBold},                                     // strong
    {kPaintUnderline, kPaintUnderline},                           // em
    {colour(kGreen), 0},                                          // code
    {colour(kYellow), kPaintReverse},                             // field
    {kPaintDim, kPaintDim},                                       // del
    {kPaintReverse, kPaintReverse},                               // more
};

struct ParsedRun {
  long row, from, to;
  int kind;
  long number;
};

// "ROW FROM TO KIND [NUMBER]"; false for anything else.
bool parseRun(const char* line, ParsedRun* r) {
  char word[16];
  int used = 0;
  if (sscanf(line, "%ld %ld %ld %15s%n", &r->row, &r->from, &r->to, word, &used) != 4) return false;
  if (r->row < 0 || r->from < 0 || r->to <= r->from) return false;
  r->kind = -1;
  for (int k = 0; k < kAttrKindCount; ++k)
    if (strcmp(word, kAttributeKindNames[k]) == 0) r->kind = k;
  r->number = 0;
  if (r->kind == kAttrLink && sscanf(line + used, "%ld", &r->number) != 1) return false;
  return r->kind >= 0 && r->number >= 0;
}

// The byte of line at column, or null past the line's end.
const char* byteAtColumn(const char* line, const char* end, long column) {
  const char* q = line;
  long at = 0;
  while (at < column) {
    if (q >= end || *q == '\n') return nullptr;
    RowCell cell = rowCell(q, end, int(at));
    at += cell.columns;
    q += cell.bytes;
  }
  return at == column ? q : nullptr;
}

// Walks the text down to row, from the line start it was at.
struct LineWalk {
  const char* line;
  long row;
  const char* end;
  bool reach(long target) {
    while (row < target) {
      const void* lf = memchr(line, '\n', size_t(end - line));
      if (!lf) return false;
      line = static_cast<const char*>(lf) + 1;
      ++row;
      if (line >= end) return false;
    }
    return row == target;
  }
};

bool addRun(TextBuffer& t, size_t* capacity, const TextRun& run) {
  if (t.runCount == *capacity) {
    size_t more = *capacity ? *capacity * 2 : kFirstRuns;
    auto* grown = static_cast<TextRun*>(hostRealloc(t.runs, more * sizeof(TextRun)));
    if (!grown) return false;
    t.runs = grown;
    *capacity = more;
  }
  t.runs[t.runCount++] = run;
  return true;
}

}  // namespace

void loadScreenAttributes(const char* path) {
  TextBuffer& t = currentTextBuffer();
  hostFree(t.runs);
  t.runs = nullptr;
  t.runCount = 0;
  TextStream* in = path && *path ? textOpenOwnFile(path) : nullptr;
  if (!in) return;
  size_t capacity = 0;
  LineWalk walk{t.textStart, 0, t.textEnd};
  size_t length = 0;
  bool room = true;
  for (char* line; room && (line = textReadLine(in, &length)) != nullptr; free(line)) {
    ParsedRun r;
    // The file goes down the rows: a row above the last one is out of order.
    if (!parseRun(line, &r) || r.row < walk.row || !walk.reach(r.row)) continue;
    const char* from = byteAtColumn(walk.line, t.textEnd, r.from);
    const char* to = from ? byteAtColumn(walk.line, t.textEnd, r.to) : nullptr;
    if (!to) continue;
    TextRun run{size_t(from - t.textStart), size_t(to - t.textStart), uint32_t(r.number), uint8_t(r.kind)};
    room = addRun(t, &capacity, run);
  }
  textClose(in);
}

uint8_t paintOfKind(uint8_t kind, bool colours) {
  if (kind >= kAttrKindCount) return 0;
  return colours ? kKindPaints[kind].withColours : kKindPaints[kind].without;
}

bool screenColoursWanted() { return screenColours() != 0 && hostColoursAllowed(); }

void paintSequence(uint8_t from, uint8_t to, char* out) {
  // The page's own attribute is white on the console's background.
  int colourNumber = (to & kPaintColour) >> kPaintColourShift;
  if (to == 0) colourNumber = 7;
  size_t n = size_t(snprintf(out, kPaintSequenceSize, from == 0 && to != 0 ? "\x1b[" : "\x1b[0;"));
  const struct {
    uint8_t bit;
    const char* code;
  } kCodes[] = {{kPaintBold, "1;"}, {kPaintDim, "2;"}, {kPaintUnderline, "4;"}, {kPaintReverse, "7;"}};
  for (const auto& c : kCodes)
    if (to & c.bit) n += size_t(snprintf(out + n, kPaintSequenceSize - n, "%s", c.code));
  if (colourNumber == 0 && from == 0) colourNumber = -1;  // white already
  if (colourNumber == 0) colourNumber = 7;
  if (colourNumber > 0) snprintf(out + n, kPaintSequenceSize - n, "3%dm", colourNumber);
  else out[n - 1] = 'm';  // the last code's ';'
}

RunRange runsStartingIn(size_t lineStart, size_t to) {
  const TextBuffer& t = textBuffer();
  size_t lo = 0, hi = t.runCount;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (t.runs[mid].begin < lineStart) lo = mid + 1;
    else hi = mid;
  }
  size_t last = lo;
  while (last < t.runCount && t.runs[last].begin < to) ++last;
  return RunRange{lo, last};
}
