// The console filter. Owns: the cursor model (80 columns for Shift_JIS
// text, the terminal's width for UTF-8), the Shift_JIS to UTF-8 step with
// the padding of characters a terminal draws narrow, the Shift_JIS to
// EUC-JP step, UTF-8 passed through at its display width, the allow-list
// of console escape sequences (everything else is dropped), the
// function-key line on the bottom row, and the host's filter instance that
// the text streams call.
#include "platform/console_filter.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/euc_jp.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/utf8.h"

namespace {

// A function-key line of full labels needs this many columns.
constexpr int kWideKeyLine = 74;

enum State { kGround, kEsc, kEscIntermediate, kCsi, kString, kStringEsc };

void emit(ConsoleFilter* f, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (f->outLength == sizeof f->out) {
      f->sink(f->sinkContext, f->out, f->outLength);
      f->outLength = 0;
    }
    f->out[f->outLength++] = bytes[i];
  }
}

void emitText(ConsoleFilter* f, const char* text) { emit(f, text, strlen(text)); }

void emitf(ConsoleFilter* f, const char* format, int a, int b) {
  char buffer[32];
  int n = snprintf(buffer, sizeof buffer, format, a, b);
  emit(f, buffer, size_t(n));
}

int lastRow(const ConsoleFilter* f) {
  int last = f->rows - 1 - (f->functionKeyLine ? 1 : 0);
  return last < 0 ? 0 : last;
}

int clampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// The model's width: the terminal's, within the console's cap.
int width(const ConsoleFilter* f) { return clampInt(f->columns, kConsoleColumnsMin, f->columnsCap); }

void moveTo(ConsoleFilter* f, int column, int row) {
  f->placements++;
  f->column = clampInt(column, 0, width(f) - 1);
  f->row = clampInt(row, 0, lastRow(f));
  emitf(f, "\x1b[%d;%dH", f->row + 1, f->column + 1);
}

// Down one row as LF does: at the last row the region scrolls.
void lineFeed(ConsoleFilter* f) {
  emitText(f, "\n");
  if (f->row < lastRow(f)) f->row++;
}

// The console wraps right after its last column (79, or a narrower
// terminal's), so the model never waits in the terminal's pending-wrap
// state (and a wider terminal wraps at 80 too).
void advance(ConsoleFilter* f, int cells) {
  f->column += cells;
  if (f->column < width(f)) return;
  emitText(f, "\r");
  f->column = 0;
  lineFeed(f);
}

void emitUtf8(ConsoleFilter* f, uint32_t cp) {
  char b[4];
  emit(f, b, size_t(utf8Encode(cp, b)));
}

// East Asian Wide and Fullwidth ranges that CP932 reaches: a terminal
// draws these in two cells whatever its ambiguous width.
bool drawnWide(uint32_t cp) {
  static const struct { uint32_t first, last; } kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  for (const auto& r : kWide)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

// What fills the second cell of a box-drawing character drawn narrow: its
// right arm when it has one, so ruled lines stay unbroken.
uint32_t padFor(uint32_t cp) {
  static const struct { uint32_t cp, pad; } kArms[] = {
      {0x2500, 0x2500}, {0x250C, 0x2500}, {0x2514, 0x2500}, {0x251C, 0x2500},
      {0x252C, 0x2500}, {0x2534, 0x2500}, {0x253C, 0x2500}, {0x2501, 0x2501},
      {0x250F, 0x2501}, {0x2517, 0x2501}, {0x2523, 0x2501}, {0x2533, 0x2501},
      {0x253B, 0x2501}, {0x254B, 0x2501}, {0x2520, 0x2500}, {0x252F, 0x2501},
      {0x2537, 0x2501}, {0x253F, 0x2501}, {0x251D, 0x2501}, {0x2530, 0x2500},
      {0x2538, 0x2500}, {0x2542, 0x2500},
  };
  for (const auto& a : kArms)
    if (a.cp == cp) return a.pad;
  return ' ';
}

// A cell the filter cannot show as the text has it.
void putReplacement(ConsoleFilter* f, int cells) {
  for (int i = 0; i < cells; ++i) {
    if (f->terminal == TerminalCode::kUtf8 && f->ambiguousWidth == 1) emitUtf8(f, 0xFFFD);
    else emitText(f, "?");
    advance(f, 1);
  }
}

// A wide character never starts in the last column.
void wrapBeforeWide(ConsoleFilter* f) {
  if (f->column != width(f) - 1) return;
  emitText(f, "\r");
  f->column = 0;
  lineFeed(f);
}

// A double-byte character: always two cells of the model.
void putDouble(ConsoleFilter* f, uint8_t lead, uint8_t trail) {
  wrapBeforeWide(f);
  if (f->terminal == TerminalCode::kShiftJis) {
    char pair[2] = {char(lead), char(trail)};
    emit(f, pair, 2);
    return advance(f, 2);
  }
  if (f->terminal == TerminalCode::kEucJp) {
    const uint8_t pair[2] = {lead, trail};
    uint8_t euc[2];
    if (sjisToEucJp(pair, 2, euc) != 2) return putReplacement(f, 2);
    emit(f, reinterpret_cast<const char*>(euc), 2);
    return advance(f, 2);
  }
  const uint8_t pair[2] = {lead, trail};
  uint32_t cp;
  textDecodeChar(f->code, pair, 2, &cp);
  if (cp == kTextNoChar || (cp >= 0x80 && cp < 0xA0)) return putReplacement(f, 2);
  emitUtf8(f, cp);
  if (!drawnWide(cp) && f->ambiguousWidth == 1) emitUtf8(f, padFor(cp));
  int target = f->column + 2;
  // Drawn two wide by its ambiguous width, or narrow as a few are: the
  // column is set outright so the next cell is right either way.
  if (!drawnWide(cp) && f->ambiguousWidth == 2 && target < width(f))
    emitf(f, "\x1b[%dG", target + 1, 0);
  advance(f, 2);
}

void putSingle(ConsoleFilter* f, uint8_t b) {
  if (f->terminal == TerminalCode::kEucJp && textIsKana(f->code, b)) {
    uint8_t euc[2];
    emit(f, reinterpret_cast<const char*>(euc), sjisToEucJp(&b, 1, euc));
    return advance(f, 1);
  }
  if (f->terminal != TerminalCode::kUtf8 || b < 0x80) {
    if (!textIsSingle(f->code, b)) return putReplacement(f, 1);  // 80h, A0h, FDh-FFh
    emit(f, reinterpret_cast<const char*>(&b), 1);
    return advance(f, 1);
  }
  uint32_t cp;
  textDecodeChar(f->code, &b, 1, &cp);
  if (cp == kTextNoChar || cp < 0xA0 || (cp >= 0xE000 && cp < 0xF900)) return putReplacement(f, 1);
  emitUtf8(f, cp);
  advance(f, 1);
}

void putControl(ConsoleFilter* f, uint8_t b) {
  switch (b) {
    case '\r': f->column = 0; return emitText(f, "\r");
    case '\n':  // a DOS text stream: the line end carries its own return
      if (f->column) {
        f->column = 0;
        emitText(f, "\r");
      }
      return lineFeed(f);
    case '\t': {
      int next = (f->column / 8 + 1) * 8;
      return moveTo(f, next < width(f) ? next : width(f) - 1, f->row);
    }
    case 0x07: return emitText(f, "\a");
    default: return;  // BS, SO, SI, ENQ and the rest: overwriting, switching the terminal's state
  }
}

void restoreAttributes(ConsoleFilter* f) {
  emitText(f, "\x1b[0");
  if (f->attributes[0]) {
    emitText(f, ";");
    emitText(f, f->attributes);
  }
  emitText(f, "m");
}

// Ten labelled keys in two groups of five, below the scroll region.
void drawFunctionKeyLine(ConsoleFilter* f) {
  emitf(f, "\x1b[1;%dr\x1b[%d;1H\x1b[0m\x1b[2K", f->rows - 1, f->rows);
  // Ten keys of seven cells and a gap take 72 columns; a narrower
  // terminal gets labels of four cells, as many as fit.
  bool wide = width(f) >= kWideKeyLine;
  int cells = wide ? 7 : 5;
  for (int k = 1; k <= 10 && (k - 1) * cells + (k > 5 ? 2 : 0) + cells <= width(f); ++k) {
    if (wide) emitf(f, k == 6 ? "   \x1b[7m  F%-2d \x1b[0m" : " \x1b[7m  F%-2d \x1b[0m", k, 0);
    else emitf(f, k == 6 ? "   \x1b[7mF%-2d\x1b[0m" : " \x1b[7mF%-2d\x1b[0m", k, 0);
  }
  restoreAttributes(f);
}

void restoreCursor(ConsoleFilter* f) { moveTo(f, f->column, f->row); }

void setFunctionKeyLine(ConsoleFilter* f, bool on) {
  if (f->rows < 2 || on == f->functionKeyLine) return;
  f->functionKeyLine = on;
  if (on) drawFunctionKeyLine(f);
  else emitf(f, "\x1b[r\x1b[%d;1H\x1b[2K", f->rows, 0);
  restoreCursor(f);
}

struct Params {
  int value[16];
  int count;
  bool bad;  // colons, intermediates, overflow: not a console sequence
  char marker;
};

Params parseParams(const ConsoleFilter* f) {
  Params p = {};
  int i = 0, n = f->seqLength - 1;
  if (n > 0 && strchr("?><=", f->seq[0])) p.marker = f->seq[i++];
  if (f->seqLength == kFilterSeqMax) p.bad = true;
  for (p.count = n > i ? 1 : 0; i < n && !p.bad; ++i) {
    char c = f->seq[i];
    if (c >= '0' && c <= '9' && p.value[p.count - 1] < 10000)
      p.value[p.count - 1] = p.value[p.count - 1] * 10 + (c - '0');
    else if (c == ';' && p.count < 16) p.value[p.count++] = 0;
    else p.bad = true;
  }
  return p;
}

int paramOr(const Params& p, int i, int fallback) {
  return i < p.count && p.value[i] > 0 ? p.value[i] : fallback;
}

void privateSequence(ConsoleFilter* f, const Params& p, char final) {
  if (p.marker != '>' || p.count != 1) return;
  if (p.value[0] == 1 && (final == 'l' || final == 'h')) setFunctionKeyLine(f, final == 'l');
  if (p.value[0] == 5 && (final == 'l' || final == 'h')) {
    f->cursorHidden = final == 'h';
    emitText(f, f->cursorHidden ? "\x1b[?25l" : "\x1b[?25h");
  }
}

void attributes(ConsoleFilter* f, const Params& p) {
  char list[kFilterSeqMax] = "";
  size_t used = 0;
  for (int i = 0; i < (p.count ? p.count : 1); ++i) {
    int v = i < p.count ? p.value[i] : 0;
    if (v > 107) continue;
    used += size_t(snprintf(list + used, sizeof list - used, used ? ";%d" : "%d", v));
    if (used >= sizeof list - 5) break;
  }
  bool resets = p.count == 0 || p.value[0] == 0;
  if (resets || strlen(f->attributes) + used + 2 > sizeof f->attributes) f->attributes[0] = '\0';
  if (f->attributes[0]) strcat(f->attributes, ";");
  strcat(f->attributes, list);
  emitText(f, "\x1b[");
  emitText(f, list);
  emitText(f, "m");
}

void erase(ConsoleFilter* f, const Params& p, char final) {
  int mode = p.count ? p.value[0] : 0;
  if (mode > 2) return;  // 3J would wipe the user's scroll-back
  emitf(f, final == 'J' ? "\x1b[%dJ" : "\x1b[%dK", mode, 0);
  if (final == 'J' && f->functionKeyLine) {
    drawFunctionKeyLine(f);
    restoreCursor(f);
  }
}

void csiSequence(ConsoleFilter* f) {
  Params p = parseParams(f);
  char final = f->seq[f->seqLength - 1];
  if (p.bad) return;
  if (p.marker) return privateSequence(f, p, final);
  // Only what the browser itself writes: a page's bytes never get here
  // as controls (the pager shows them), and a child needs no more.
  switch (final) {
    case 'H': return moveTo(f, paramOr(p, 1, 1) - 1, paramOr(p, 0, 1) - 1);
    case 'J': case 'K': return erase(f, p, final);
    case 'm': return attributes(f, p);
    default: return;  // moves, saves, device queries, modes, regions, windows: dropped
  }
}

void escFinal(ConsoleFilter* f, uint8_t b) {
  f->state = kGround;
  switch (b) {
    case '[':
      f->state = kCsi;
      f->seqLength = 0;
      return;
    case ']': case 'P': case '_': case '^': case 'X': f->state = kString; return;
    case 'D': emitText(f, "\x1b" "D"); f->row = f->row < lastRow(f) ? f->row + 1 : f->row; return;
    case 'M': emitText(f, "\x1bM"); f->row = f->row > 0 ? f->row - 1 : 0; return;
    case 0x1B: f->state = kEsc; return;
    default:
      if (b >= 0x20 && b <= 0x2F) f->state = kEscIntermediate;
      return;  // RIS, charset shifts, keypad modes and the rest: dropped
  }
}

void csiByte(ConsoleFilter* f, uint8_t b) {
  if (b == 0x1B) return void(f->state = kEsc);
  if (b == 0x18 || b == 0x1A) return void(f->state = kGround);  // CAN, SUB abort
  if (b < 0x20) return putControl(f, b);  // a terminal acts on these at once
  if (f->seqLength < kFilterSeqMax) f->seq[f->seqLength++] = char(b);
  else f->seq[kFilterSeqMax - 1] = char(b);  // keeps the final; marked bad by length
  if (b < 0x40 || b > 0x7E) return;
  f->state = kGround;
  csiSequence(f);
}

// Strings (OSC, DCS, APC, PM, SOS) are dropped up to their end; a line end
// also ends one, so an unterminated string cannot swallow the page.
void stringByte(ConsoleFilter* f, uint8_t b) {
  if (f->state == kStringEsc) {
    f->state = kGround;
    if (b != '\\') escFinal(f, b);
    return;
  }
  if (b == 0x07 || b == 0x18 || b == 0x1A) {
    f->state = kGround;
  } else if (b == 0x1B) {
    f->state = kStringEsc;
  } else if (b == '\r' || b == '\n') {
    f->state = kGround;
    putControl(f, b);
  }
}

// One UTF-8 character, well formed, as it came: the cells of its display
// width. C1 controls would act on some terminals, so they show as a
// replacement. A wide character the terminal may draw otherwise (an
// emoji, unlike the CJK ranges every terminal agrees on) is followed by
// the column set outright, so the model and the terminal stay in step.
void putUtf8(ConsoleFilter* f, const uint8_t* bytes, size_t n) {
  uint32_t cp;
  textDecodeChar(TextCode::kUtf8, bytes, n, &cp);
  if (cp == kTextNoChar || (cp >= 0x80 && cp < 0xA0)) return putReplacement(f, 1);
  int cells = textCodePointWidth(cp, f->ambiguousWidth == 2);
  if (cells == 2) wrapBeforeWide(f);
  int target = f->column + cells;
  emit(f, reinterpret_cast<const char*>(bytes), n);
  if (cells == 2 && !drawnWide(cp) && target < width(f)) emitf(f, "\x1b[%dG", target + 1, 0);
  if (cells) advance(f, cells);
}

// Another byte of the character held: it completes the character, or the
// character breaks and its lead shows as one replacement, the bytes after
// it read afresh (as the text view measures a broken sequence).
void groundByte(ConsoleFilter* f, uint8_t b);
void pendingByte(ConsoleFilter* f, uint8_t b) {
  size_t need = textLeadLength(f->code, f->pending[0]);
  if (textIsTrail(f->code, b) && f->pendingLength < int(need)) {
    f->pending[f->pendingLength++] = b;
    if (f->pendingLength < int(need)) return;
    size_t n = size_t(f->pendingLength);
    f->pendingLength = 0;
    if (f->code != TextCode::kUtf8) return putDouble(f, f->pending[0], f->pending[1]);
    if (textValidLength(f->code, f->pending, n) == n) return putUtf8(f, f->pending, n);
    putReplacement(f, 1);
    for (size_t i = 1; i < n; ++i) groundByte(f, f->pending[i]);
    return;
  }
  uint8_t held[kTextCharMax];
  int count = f->pendingLength;
  for (int i = 0; i < count; ++i) held[i] = f->pending[i];
  f->pendingLength = 0;
  putReplacement(f, 1);  // the lead alone
  for (int i = 1; i < count; ++i) groundByte(f, held[i]);
  groundByte(f, b);
}

void groundByte(ConsoleFilter* f, uint8_t b) {
  if (f->pendingLength) return pendingByte(f, b);
  if (b == 0x1B) f->state = kEsc;
  else if (textIsLead(f->code, b)) f->pending[f->pendingLength++] = b;
  else if (b < 0x20 || b == 0x7F) putControl(f, b);
  else if (f->code == TextCode::kUtf8 && b >= 0x80) putReplacement(f, 1);  // no character starts so
  else putSingle(f, b);
}

void filterByte(ConsoleFilter* f, uint8_t b) {
  switch (f->state) {
    case kGround: return groundByte(f, b);
    case kEsc: return escFinal(f, b);
    case kEscIntermediate:
      if (b >= 0x30 && b <= 0x7E) {
        f->state = kGround;
      } else if (b < 0x20 && b != 0x1B) {
        f->state = kGround;
        putControl(f, b);
      }
      return;
    case kCsi: return csiByte(f, b);
    default: return stringByte(f, b);
  }
}

void flushOut(ConsoleFilter* f) {
  if (f->outLength) f->sink(f->sinkContext, f->out, f->outLength);
  f->outLength = 0;
}

}  // namespace

void filterInit(ConsoleFilter* f, TerminalCode terminal, int ambiguousWidth, int rows, int columns,
                FilterSink sink, void* sinkContext) {
  memset(f, 0, sizeof *f);
  f->code = hostTextCode();
  // UTF-8 text only ever goes to a UTF-8 terminal.
  f->terminal = f->code == TextCode::kUtf8 ? TerminalCode::kUtf8 : terminal;
  f->columnsCap = f->code == TextCode::kUtf8 ? kScreenColumnsMax : kScreenColumns;
  f->ambiguousWidth = ambiguousWidth == 2 ? 2 : 1;
  f->rows = rows > 0 ? rows : kScreenRowsDefault;
  f->columns = columns > 0 ? columns : kScreenColumns;
  f->sink = sink;
  f->sinkContext = sinkContext;
  f->state = kGround;
}

void filterWrite(ConsoleFilter* f, const char* bytes, size_t count) {
  f->writes++;
  for (size_t i = 0; i < count; ++i) filterByte(f, uint8_t(bytes[i]));
  flushOut(f);
}

void filterResize(ConsoleFilter* f, int rows, int columns) {
  if (rows < 1) return;
  bool keyLine = f->functionKeyLine;
  if (keyLine) setFunctionKeyLine(f, false);
  f->rows = rows;
  f->columns = columns;
  f->row = clampInt(f->row, 0, lastRow(f));
  if (keyLine) setFunctionKeyLine(f, true);
  flushOut(f);
}

void filterSetCursor(ConsoleFilter* f, int column, int row) {
  f->column = clampInt(column, 0, width(f) - 1);
  f->row = clampInt(row, 0, lastRow(f));
}

int filterLastRow(const ConsoleFilter* f) { return lastRow(f); }

int filterColumns(const ConsoleFilter* f) { return width(f); }

void filterCapColumns(ConsoleFilter* f, int columns) {
  int own = f->code == TextCode::kUtf8 ? kScreenColumnsMax : kScreenColumns;
  f->columnsCap = columns > 0 ? clampInt(columns, kConsoleColumnsMin, own) : own;
}

void filterSetAmbiguousWidth(ConsoleFilter* f, int cells) {
  f->ambiguousWidth = cells == 2 ? 2 : 1;
  setHostAmbiguousWide(f->ambiguousWidth == 2);
}

void filterReset(ConsoleFilter* f) {
  if (f->pendingLength) {
    f->pendingLength = 0;
    putReplacement(f, 1);
  }
  f->state = kGround;
  if (f->cursorHidden) emitText(f, "\x1b[?25h");
  f->cursorHidden = false;
  flushOut(f);
}

namespace {

ConsoleFilter gHost;
bool gInstalled = false;

void writeAll(void* context, const char* bytes, size_t count) {
  int fd = int(reinterpret_cast<intptr_t>(context));
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // output is never examined: a lost terminal loses it
    bytes += n;
    count -= size_t(n);
  }
}

void hostFilter(int fd, const char* bytes, size_t count) {
  gHost.sinkContext = reinterpret_cast<void*>(intptr_t(fd));
  filterWrite(&gHost, bytes, count);
}

}  // namespace

void installConsoleFilter() {
  if (gInstalled) return;
  if (!isatty(1) && !isatty(2)) return;
  struct winsize ws = {};
  int fd = isatty(1) ? 1 : 2;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) {
    ws.ws_row = kScreenRowsDefault;
    ws.ws_col = kScreenColumns;
  }
  const char* aw = getenv("TABIRO_AMBIGUOUS_WIDTH");
  filterInit(&gHost, terminalCodeFor(hostLocaleCode()), 1, ws.ws_row, ws.ws_col, writeAll,
             reinterpret_cast<void*>(intptr_t(fd)));
  filterSetAmbiguousWidth(&gHost, aw && strcmp(aw, "2") == 0 ? 2 : 1);
  gInstalled = true;
  setConsoleFilter(hostFilter);
}

ConsoleFilter* hostConsoleFilter() { return gInstalled ? &gHost : nullptr; }

int hostConsoleColumns() { return gInstalled ? width(&gHost) : kScreenColumns; }
