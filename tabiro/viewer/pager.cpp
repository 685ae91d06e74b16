// The pager. One set of state describes the document view on display.
// A move by one row redraws one row; the console's scroll moves the rest.
#include "tabiro/viewer/pager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/url_display.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/link_list.h"
#include "tabiro/viewer/search.h"
#include "tabiro/viewer/view_requests.h"
#include "tabiro/viewer/view_table.h"

namespace {

PagerState& pager() { return currentPager(); }

// The match of a search stands out in reverse video; the page's normal
// attribute is the one a cleared screen has.
constexpr char kReverseOn[] = "\x1b[7m";
constexpr char kAttributesOff[] = "\x1b[0;37m";

// Link numbers above this end the entry at once.
constexpr long kLargestLinkNumber = 32767;

int rows() { return textBuffer().rows; }

// Setting 101: the rows a page move goes. 0 (which moved nothing) is the
// screen's text rows less one, so a page move keeps one row of the page
// before in view at any terminal height.
int pageMoveRows() {
  int amount = pageScrollAmount();
  if (amount != 0) return amount;
  return rows() > 1 ? rows() - 1 : 1;
}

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
  for (size_t i = 0; i < length && columns < width;) {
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

// A lost keyboard ends the entry as ESC would.
void waitForKey(KeyEvent* event) {
  if (!waitKeyEvent(event)) *event = KeyEvent{1, 0, 0, 0x1B};
}

void closeLinks(DocumentView* v) {
  if (v->linkStream) textClose(v->linkStream);
  v->linkStream = nullptr;
}

// The view's own text on display again: the file is loaded anew and the
// saved top row comes back.
// The top row of a text shown again: where it was, or at a new width (a
// resize) the same place as near as the new layout has it: a page laid
// out anew at the same share of its text, a wrapped text's row within its
// line by the share of the line's rows.
RowCursor placeShownAgain(DocumentView* v, bool laidOutAnew) {
  const TextBuffer& t = textBuffer();
  if (laidOutAnew && v->savedLength > 0) {
    uint64_t length = uint64_t(t.textEnd - t.textStart);
    return rowNearOffset(size_t(uint64_t(v->saved.lineOffset) * length / v->savedLength));
  }
  SavedPosition at = v->saved;
  if (v->savedColumns > 0 && v->savedColumns != t.columns)
    at.rowIndex = uint16_t(at.rowIndex * v->savedColumns / t.columns);
  return restorePosition(&at);
}

void showOwnText(DocumentView* v) {
  const Page& page = v->header.page;
  bool laidOutAnew = v->laidOutAnew;
  v->laidOutAnew = false;
  const char* text = page.textPath;
  if (v->header.type == kHtmlView) {
    const char* links = page.linkListPath;
    v->linkStream = links && links[0] ? textOpenOwnFile(links) : nullptr;
    loadText(text ? text : "", true);
  } else {
    loadText(text ? text : "", false);
  }
  pager().noteShown = false;
  RowCursor c;
  if (v->positionSaved)
    c = placeShownAgain(v, laidOutAnew);
  else
    rowNumber(v->openRow, &c);
  drawPageFrom(&c);
}

// The view's own text is on the screen now.
bool textOnDisplay(const DocumentView* v) { return (v->header.flags & kViewShown) && !v->menu; }

// The text leaves the display; its place is kept for the next show.
void putTextAway(DocumentView* v) {
  savePosition(&pager().top, &v->saved);
  v->positionSaved = 1;
  v->savedLength = uint32_t(textBuffer().textEnd - textBuffer().textStart);
  v->savedColumns = textBuffer().columns;
  releaseText();
  closeLinks(v);
}

void openMenu(DocumentView* v) {
  View* menu = createMenuView(v->header.page);
  if (!menu) return;
  menu->screen = v->header.screen;
  v->menu = menu;
  if (!(v->header.flags & kViewShown)) return;
  putTextAway(v);
  if (showView(menu) == 0) putString(tabiroText(kBackToPageText));
}

void closeMenu(DocumentView* v) {
  if (v->header.flags & kViewShown) {
    hideView(v->menu);
    showOwnText(v);
  }
  destroyView(v->menu);
  v->menu = nullptr;
}

// The link with its fragment, which the link list keeps apart; the core
// takes the fragment off again for the fetch.
char* withFragment(const char* url, const char* fragment) {
  size_t size = strlen(url) + (fragment ? strlen(fragment) + 1 : 0) + 1;
  char* full = static_cast<char*>(hostAlloc(size));
  if (full) snprintf(full, size, fragment ? "%s#%s" : "%s", url, fragment);
  return full;
}

void follow(DocumentView* v, const char* url, long number, uint16_t shift) {
  char* fragment = linkFragment(v->header.page, number);
  char* full = withFragment(url, fragment);
  hostFree(fragment);
  if (!full) return;
  bool newScreen = (shift & kModifierMask) == kShiftBit;
  // The view may be freed by the core: nothing of it is used after.
  requestCore(v->header.screen, ViewRequest{ViewRequestKind::kFollow, nullptr, full, v->header.page.url, newScreen});
  hostFree(full);
}

// The link's URL as the reader reads it, cut to columns with its host in
// view; the link itself keeps its bytes.
const char* shownLink(const char* url, int columns) {
  static char shown[kLinkLineSize];
  fitUrlToColumns(url, columns, tabiroText(kEllipsisText), shown, sizeof shown);
  return shown;
}

// One link-number entry in progress.
struct LinkEntry {
  DocumentView* view;
  long number;  // wide enough that the bound is tested before a wrap
  int typed;    // digits on the bottom line
  bool lookedUp;
  const char* found;
};

// A digit; false when the number has grown past the largest link number.
bool takeDigit(LinkEntry* e, char c) {
  if (e->lookedUp) {  // a digit after a look-up starts a new number
    e->number = 0;
    e->typed = 0;
    cursorToBottomRow(rows());
    eraseToEndOfLine();
    e->lookedUp = false;
  }
  putChar(c);
  ++e->typed;
  e->number = e->number * 10 + (c - '0');
  return e->number <= kLargestLinkNumber;
}

// RETURN shows the link's URL; a second one ends the entry (false).
bool takeReturn(LinkEntry* e) {
  if (e->lookedUp) return false;
  e->found = findLink(&e->view->header, e->number);
  if (e->found) {
    char* fragment = linkFragment(e->view->header.page, e->number);
    char* full = withFragment(e->found, fragment);
    hostFree(fragment);
    putChar(' ');
    putString(shownLink(full ? full : e->found, textBuffer().columns - e->typed - 1));
    hostFree(full);
  } else {
    putString(tabiroText(kWrongNumberText));
  }
  e->lookedUp = true;
  return true;
}

// True while the entry goes on; any other character cancels it.
bool takeEntryKey(LinkEntry* e, unsigned c) {
  if (c >= '0' && c <= '9') return takeDigit(e, char(c));
  if (c == '\r') return takeReturn(e);
  e->lookedUp = false;
  return false;
}

// True when the command is one the document views carry out themselves.
bool runOwnCommand(DocumentView* v, int16_t command) {
  switch (command) {
    case kCmdBack: scrollBackRow(); return true;
    case kCmdBackFast: scrollBack(pageMoveRows()); return true;
    case kCmdForth: scrollForwardRow(); return true;
    case kCmdForthFast: scrollForward(pageMoveRows()); return true;
    case kCmdTop: goTop(); return true;
    case kCmdBottom: goBottom(); return true;
    case kCmdExecExternalViewer: openMenu(v); return true;
    default: return runSearchCommand(command);
  }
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

void enterLinkNumber(DocumentView* view, char first) {
  LinkEntry entry = {view, 0, 0, false, nullptr};
  KeyEvent last = {1, 0, 0, uint16_t(uint8_t(first))};
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  while (takeEntryKey(&entry, last.ch)) waitForKey(&last);
  clearBottomLine();
  if (entry.lookedUp && entry.found) follow(view, entry.found, entry.number, last.shift);
}

int showDocumentView(DocumentView* v) {
  int result = 0;
  if (v->menu) {
    result = showView(v->menu);
    if (result == 0) putString(tabiroText(kBackToPageText));
  } else {
    showOwnText(v);
  }
  if (result == 0) v->header.flags |= kViewShown;
  return result;
}

void hideDocumentView(DocumentView* v) {
  if (!(v->header.flags & kViewShown)) return;
  if (v->menu) {
    hideView(v->menu);
  } else {
    putTextAway(v);
  }
  v->header.flags &= uint8_t(~kViewShown);
}

void documentViewKey(DocumentView* v, const KeyEvent* event) {
  int16_t command = commandForKey(event->key, event->shift);
  if (v->menu) {
    if (command == kCmdExecExternalViewer) return closeMenu(v);
    return viewKey(v->menu, event);
  }
  if (pager().noteShown) {
    pager().noteShown = false;
    clearBottomLine();
  }
  if (runOwnCommand(v, command)) return;
  bool digit = event->ch >= '0' && event->ch <= '9';
  // A digit with a binding gives its command; only a free one is a link number.
  if (v->header.type == kHtmlView && digit && command == kCmdNone) {
    return enterLinkNumber(v, char(event->ch));
  }
  passToCore(&v->header, event);
}

bool viewReadingPosition(View* view, SavedPosition* out) {
  if (!view || !isDocumentView(view)) return false;
  DocumentView* v = asDocumentView(view);
  SavedPosition at = v->saved;
  if (textOnDisplay(v))
    savePosition(&pager().top, &at);
  else if (!v->positionSaved)
    return false;
  *out = at;
  return true;
}

void placeViewAt(View* view, const SavedPosition& at) {
  if (!view || !isDocumentView(view)) return;
  DocumentView* v = asDocumentView(view);
  v->saved = at;
  v->positionSaved = 1;
  if (!textOnDisplay(v)) return;
  RowCursor c = restorePosition(&v->saved);
  drawPageFrom(&c);
}

void placeViewAtRow(View* view, long row) {
  if (!view || !isDocumentView(view)) return;
  DocumentView* v = asDocumentView(view);
  v->positionSaved = 0;
  v->openRow = row;
  if (!textOnDisplay(v)) return;
  RowCursor c;
  rowNumber(row, &c);
  drawPageFrom(&c);
}

void showBottomNote(const char* text) {
  View* view = currentView();
  if (!view || !isDocumentView(view) || !textOnDisplay(asDocumentView(view))) return;
  char note[2 * kTextColumns + 1];  // a row of double-byte characters
  fitToColumns(text, textBuffer().columns, note, sizeof note);
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  putString(note);
  pager().noteShown = true;
}
