// The HTML and text views: their text shown and put away at its place,
// the keys they carry out themselves (moving, searching, the viewer menu),
// the link-number entry on the borrowed bottom line, and the links
// followed, handed to the core.
#include "tabiro/viewer/document_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/url_display.h"
#include "platform/limits.h"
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
#include "tabiro/viewer/menu.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/screen_attributes.h"
#include "tabiro/viewer/search.h"
#include "tabiro/viewer/view_requests.h"

namespace {

PagerState& pager() { return currentPager(); }

// Link numbers above this end the entry at once. The old entry stopped
// past 32767, its 16-bit count, though pages number more links than that;
// the converter and the link list read marks up to the same number.
constexpr long kLargestLinkNumber = kLinkNumberMax;

int rows() { return textBuffer().rows; }

// Setting 101: the rows a page move goes. 0 (which moved nothing) is the
// screen's text rows less one, so a page move keeps one row of the page
// before in view at any terminal height.
int pageMoveRows() {
  int amount = pageScrollAmount();
  if (amount != 0) return amount;
  return rows() > 1 ? rows() - 1 : 1;
}

// The result buffer of the link look-up: the link it hands out stays
// valid until the next look-up.
char gFound[kLinkLineSize];

// Reads one line into gFound; 0 when it fit one piece ending with LF,
// 1 when it took more pieces, -1 at the end of the stream.
int readLinkLine(TextStream* s) {
  bool first = true, more = false;
  for (;;) {
    if (!textGets(gFound, kLinkLineSize, s)) return -1;
    size_t n = strlen(gFound);
    if (!first) more = true;
    first = false;
    if (n > 0 && gFound[n - 1] == '\n') return more ? 1 : 0;
  }
}

// The stream from its first line again. Text streams have no seek, so the
// list is opened anew.
void rewindLinks(DocumentView* v) {
  textClose(v->linkStream);
  const char* path = v->header.page.linkListPath;
  v->linkStream = path && path[0] ? textOpenOwnFile(path) : nullptr;
}

// A lost keyboard ends the entry as ESC would.
void waitForKey(KeyEvent* event) {
  if (!waitKeyEvent(event)) *event = KeyEvent{1, 0, 0, 0x1B};
}

void closeLinks(DocumentView* v) {
  if (v->linkStream) textClose(v->linkStream);
  v->linkStream = nullptr;
}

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

// The text's file was cut shorter while shown (the user's own file,
// edited meanwhile): the page drawn again from what is left, with a note.
void showWhatIsLeft() {
  if (!pager().pageShown || !trimToShrunkFile()) return;
  const TextBuffer& t = textBuffer();
  RowCursor c;
  if (pager().top.line >= t.textEnd)
    lastRow(&c);
  else
    c = rowNearOffset(size_t(pager().top.line - t.textStart));
  drawPageFrom(&c);
  showBottomNote(tabiroText(kFileCutShortText));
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
    loadScreenAttributes(page.attributesPath);
  } else {
    loadText(text ? text : "", false);
  }
  pager().noteShown = false;
  pager().pageShown = true;
  RowCursor c;
  if (v->positionSaved)
    c = placeShownAgain(v, laidOutAnew);
  else
    rowNumber(v->openRow, &c);
  drawPageFrom(&c);
  showWhatIsLeft();
}

// The view's own text is on the screen now.
bool textOnDisplay(const DocumentView* v) { return (v->header.flags & kViewShown) && !v->menu; }

// The text leaves the display; its place is kept for the next show.
void putTextAway(DocumentView* v) {
  savePosition(&pager().top, &v->saved);
  v->positionSaved = 1;
  v->savedLength = uint32_t(textBuffer().textEnd - textBuffer().textStart);
  v->savedColumns = textBuffer().columns;
  pager().pageShown = false;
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
  if (drawMenu(menu) == 0) putString(tabiroText(kBackToPageText));
}

void closeMenu(DocumentView* v) {
  if (v->header.flags & kViewShown) {
    hideMenu(v->menu);
    showOwnText(v);
  }
  destroyMenuView(v->menu);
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

// A number past the largest ends the entry, but leading zeros do not: BS
// draws again this many digits at most.
constexpr int kDigitsKept = 16;

// One link-number entry in progress.
struct LinkEntry {
  DocumentView* view;
  long number;  // wide enough that the bound is tested before a wrap
  int typed;    // digits on the bottom line
  char digits[kDigitsKept + 1];  // the first of them, for BS to draw again
  bool lookedUp;
  const char* found;
};

// How the entry takes a key: it goes on, it ends there (a link followed
// or nothing), or it ends and the key does its own command.
enum class EntryStep { kGoesOn, kEnds, kHandsOn };

// The number typed so far, alone on the bottom line.
void redrawNumber(const LinkEntry* e) {
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  putString(e->digits);
}

// A digit; the entry ends when the number has grown past the largest link
// number.
EntryStep takeDigit(LinkEntry* e, char c) {
  if (e->lookedUp) {  // a digit after a look-up starts a new number
    e->number = 0;
    e->typed = 0;
    cursorToBottomRow(rows());
    eraseToEndOfLine();
    e->lookedUp = false;
  }
  putChar(c);
  if (e->typed < kDigitsKept) {
    e->digits[e->typed] = c;
    e->digits[e->typed + 1] = '\0';
  }
  ++e->typed;
  e->number = e->number * 10 + (c - '0');
  return e->number <= kLargestLinkNumber ? EntryStep::kGoesOn : EntryStep::kEnds;
}

// Link numbers run from 0 to one less than the complete lines of the list.
long linkCount(DocumentView* v) {
  rewindLinks(v);
  long count = 0;
  while (v->linkStream && readLinkLine(v->linkStream) >= 0) ++count;
  return count;
}

// Why a number finds no link: its URL is longer than a link line holds,
// the page has none, or its last number.
void sayNoSuchLink(LinkEntry* e) {
  long count = linkCount(e->view);
  char why[96];
  if (e->number < count)
    snprintf(why, sizeof why, tabiroText(kLinkTooLongText), kLinkLineSize - 2);
  else if (count > 0)
    snprintf(why, sizeof why, tabiroText(kLinksUpToText), count - 1);
  else
    snprintf(why, sizeof why, "%s", tabiroText(kNoLinksText));
  char shown[kRowTextField];
  fitToColumns(why, textBuffer().columns - e->typed, shown, sizeof shown);
  putString(shown);
}

// RETURN shows the link's URL; a second one ends the entry.
EntryStep takeReturn(LinkEntry* e) {
  if (e->lookedUp) return EntryStep::kEnds;
  e->found = findLink(&e->view->header, e->number);
  if (e->found) {
    char* fragment = linkFragment(e->view->header.page, e->number);
    char* full = withFragment(e->found, fragment);
    hostFree(fragment);
    putChar(' ');
    putString(shownLink(full ? full : e->found, textBuffer().columns - e->typed - 1));
    hostFree(full);
  } else {
    sayNoSuchLink(e);
  }
  e->lookedUp = true;
  return EntryStep::kGoesOn;
}

// BS takes back the URL shown, else the last digit; with none left the
// entry ends.
EntryStep takeBackspace(LinkEntry* e) {
  if (e->lookedUp) {
    e->lookedUp = false;
  } else {
    if (--e->typed <= 0) return EntryStep::kEnds;
    if (e->typed < kDigitsKept) e->digits[e->typed] = '\0';
    e->number /= 10;
  }
  redrawNumber(e);
  return EntryStep::kGoesOn;
}

constexpr uint16_t kBsChar = 0x08, kEscChar = 0x1B;

// Digits, RETURN and BS belong to the entry and ESC ends it; any other
// key ends it and then does what it does on the page.
EntryStep takeEntryKey(LinkEntry* e, const KeyEvent& key) {
  unsigned c = key.ch;
  if (c >= '0' && c <= '9') return takeDigit(e, char(c));
  if (c == '\r') return takeReturn(e);
  if (c == kBsChar) return takeBackspace(e);
  e->lookedUp = false;
  return c == kEscChar ? EntryStep::kEnds : EntryStep::kHandsOn;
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

void enterLinkNumber(DocumentView* view, char first) {
  LinkEntry entry = {view, 0, 0, {}, false, nullptr};
  KeyEvent last = {1, 0, 0, uint16_t(uint8_t(first))};
  cursorToBottomRow(rows());
  eraseToEndOfLine();
  EntryStep step;
  while ((step = takeEntryKey(&entry, last)) == EntryStep::kGoesOn) {
    showTypedLink(entry.typed > 0, entry.number);  // the link whose number it is, in reverse
    waitForKey(&last);
  }
  showTypedLink(false, 0);
  clearBottomLine();
  if (step == EntryStep::kHandsOn) return documentViewKey(view, &last);
  if (entry.lookedUp && entry.found) follow(view, entry.found, entry.number, last.shift);
}

int showDocumentView(DocumentView* v) {
  int result = 0;
  if (v->menu) {
    result = drawMenu(v->menu);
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
    hideMenu(v->menu);
  } else {
    putTextAway(v);
  }
  v->header.flags &= uint8_t(~kViewShown);
}

void documentViewKey(DocumentView* v, const KeyEvent* event) {
  int16_t command = commandForKey(event->key, event->shift);
  if (v->menu) {
    if (command == kCmdExecExternalViewer) return closeMenu(v);
    return menuKey(v->menu, event);
  }
  if (pager().noteShown) {
    pager().noteShown = false;
    clearBottomLine();
  }
  if (runOwnCommand(v, command)) return showWhatIsLeft();
  bool digit = event->ch >= '0' && event->ch <= '9';
  // A digit with a binding gives its command; only a free one is a link number.
  if (v->header.type == kHtmlView && digit && command == kCmdNone) {
    return enterLinkNumber(v, char(event->ch));
  }
  passKeyToCore(v->header.screen, event);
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


const char* findLink(View* view, long n) {
  if (view->type != kHtmlView || n < 0) return nullptr;
  DocumentView* v = asDocumentView(view);
  if (!v->linkStream) return nullptr;
  rewindLinks(v);
  if (!v->linkStream) return nullptr;
  int got = 0;
  for (long i = 0; i <= n; ++i) {
    got = readLinkLine(v->linkStream);
    if (got < 0) return nullptr;
  }
  if (got != 0) return nullptr;
  size_t len = strlen(gFound);
  while (len > 0 && strchr("\t\n\r ", gFound[len - 1])) gFound[--len] = '\0';
  if (char* space = strchr(gFound, ' ')) *space = ':';
  return gFound;
}
