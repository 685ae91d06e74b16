// A screen's page put in place or moved within, and where its reader is.
#include "tabiro/core/session/shown_page.h"

#include <cstring>

#include "common/url_forms.h"
#include "platform/process.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/fragments.h"
#include "tabiro/core/session/back_cache.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/session/load_notes.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

// The page left stays prepared for Back and Forward where it can.
void releaseViewAndDocument(Screen* screen) {
  if (screen->view) {
    removeView(screen->view);
    destroyView(screen->view);
    screen->view = nullptr;
  }
  keepDocument(screen->history, screen->item, screen->document);
  screen->document = nullptr;
}

// Where a page opens: at the kept position, else at the fragment's anchor,
// else at the top. False when the fragment names no anchor of the page.
bool placeView(Screen* screen, const char* fragment, const ReadingPosition* at) {
  if (!screen->view) return true;
  if (at) {
    placeViewAt(screen->view, SavedPosition{at->lineOffset, at->rowIndex});
    return true;
  }
  long row = fragment ? anchorRow(screen->document, fragment) : 0;
  placeViewAtRow(screen->view, row < 0 ? 0 : row);
  return row >= 0;
}

void showDocument(Screen* screen, const HistoryItem* item, unsigned flags, bool firstScreenFirst) {
  View* view = firstScreenFirst ? makeFirstScreenView(screen->document) : makeView(screen->document);
  if (!view) return;
  screen->view = view;
  setViewScreen(view, screen);
  if (flags & NoHistory) return;
  historyPushPost(screen->history, item->url, item->post);
  dropForgottenDocuments(screen->history);
}

// A page or a text shown from its prefix gets its whole rendering, drawn
// again at the same top row (the prefix's rows are the whole one's first
// rows); the first screen stays up meanwhile. A whole pass of a page that
// failed shows what it says in a view of its own.
void showRest(Screen* screen) {
  Document* doc = screen->document;
  if (!doc || !doc->restPending) return;
  // The first screen is flushed as the child starts. The terminal stays raw
  // through the whole pass: keys typed at the first screen wait as typed (the normal mode would echo them over the page
  // and make RETURN a line feed); CTRL+C then comes as a key after it.
  ChildTerminalHook before, after;
  childTerminalHooks(&before, &after);
  setChildTerminalHooks(nullptr, nullptr);
  completePage(doc);
  setChildTerminalHooks(before, after);
  if (!screen->view) return;
  Page page;
  finishPage(doc, &page);
  if (page.kind == kHtmlPage || page.kind == kTextPage) {
    takePageWhole(screen->view, page);
    if (currentView() == screen->view) redrawDisplay();
    return;
  }
  View* fresh = createView(page);
  if (!fresh) return;
  setViewScreen(fresh, screen);
  if (replaceView(screen->view, fresh) != 0) {
    destroyView(fresh);
    return;
  }
  destroyView(screen->view);
  screen->view = fresh;
}

}  // namespace

bool readingPosition(const Screen* screen, ReadingPosition* out) {
  SavedPosition at;
  if (!screen->view || !viewReadingPosition(screen->view, &at)) return false;
  *out = ReadingPosition{at.lineOffset, at.rowIndex, true};
  return true;
}

void keepReadingPosition(Screen* screen) {
  ReadingPosition at;
  if (readingPosition(screen, &at)) historyKeepPosition(screen->history, at);
}

bool namesPageShown(const Screen* screen, const char* url, const PostBody* post) {
  const Document* doc = screen->document;
  if (!doc || !screen->view || (doc->kind != kHtmlDocument && doc->kind != kTextDocument)) return false;
  if (!samePost(screen->item ? screen->item->post : nullptr, post)) return false;
  const char* hash = urlFragment(url);
  size_t length = hash ? size_t(hash - url) : strlen(url);
  auto same = [&](const char* other) {
    if (!other) return false;
    const char* h = urlFragment(other);
    size_t n = h ? size_t(h - other) : strlen(other);
    return n == length && memcmp(other, url, length) == 0;
  };
  return same(doc->url) || (screen->item && same(screen->item->url));
}

void moveWithinPage(Screen* screen, HistoryItem* wanted, unsigned flags, const ReadingPosition* at) {
  if (!(flags & NoHistory)) {
    keepReadingPosition(screen);
    historyPush(screen->history, wanted->url);
    dropForgottenDocuments(screen->history);
  }
  if (wanted != screen->item) {
    releaseHistoryItem(screen->item);
    screen->item = wanted;
  }
  const char* hash = urlFragment(wanted->url);
  const char* fragment = hash ? hash + 1 : nullptr;
  if (!placeView(screen, fragment, at)) noteUnknownFragment(fragment);
}

void showLoadedPage(Screen* screen, HistoryItem* copy, Document* doc, unsigned flags, const ReadingPosition* at) {
  releaseViewAndDocument(screen);
  releaseHistoryItem(screen->item);
  screen->item = copy;
  screen->document = doc;
  const char* hash = urlFragment(copy->url);
  // A page opened at a kept place or an anchor needs its whole layout.
  showDocument(screen, copy, flags, !at && !hash);
  bool found = placeView(screen, hash ? hash + 1 : nullptr, at);
  if (screen->view) pushView(screen->view);
  resumeDisplay();
  showRest(screen);
  showLoadNote(screen->document, found, hash);
}
