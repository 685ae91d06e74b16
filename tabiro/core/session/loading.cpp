// Loading pages into screens: the fetch or the kept page (load_fetch),
// put in the screen's place (shown_page), the note under it (load_notes)
// and the refresh it asks for; a move inside the page on display needs no
// fetch. A load may free the view whose key handler called it.
#include "tabiro/core/session/loading.h"

#include "common/url_forms.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/session/load_fetch.h"
#include "tabiro/core/session/load_notes.h"
#include "tabiro/core/session/reach_question.h"
#include "tabiro/core/session/refresh.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/session/shown_page.h"
#include "tabiro/viewer/view_table.h"

namespace {

// A new screen whose first page did not come (its fetch was stopped)
// closes again: the screen on display stays.
Screen* keptIfShown(Screen* screen) {
  if (!screen || screen->document) return screen;
  closeScreen(screen);
  return nullptr;
}

// With every slot in use the user is told, instead of nothing happening.
Screen* openScreenOrSay() {
  Screen* screen = openScreen();
  if (!screen && screenCount() >= kScreenSlots) noteNoMoreScreens();
  return screen;
}

// A page's refresh once the page is shown (refresh.h); the screen
// outlives the view and the document the load replaces.
void followRefresh(Screen* screen) {
  char* url = refreshToFollow(screen);
  if (url) {
    HistoryItem* item = makeHistoryItem(url, screen->document->url);
    ++screen->refreshChain;
    if (item) loadItem(screen, item, 0);
    releaseHistoryItem(item);
  }
  screen->refreshChain = 0;
  hostFree(url);
}

// The page shown in the screen's place with the note under it; a new
// page only (Back, Forward and Reload show a refreshing page itself)
// follows its refresh.
void showLoaded(Screen* screen, HistoryItem* copy, Document* doc, unsigned flags, const ReadingPosition* at) {
  showLoadedPage(screen, copy, doc, flags, at);
  if (!(flags & NoHistory)) followRefresh(screen);
}

// The request the page answers: a POST a redirect turned into a GET is
// that GET of the URL the answer came from, like any other, so Back never
// asks to send it again and Reload fetches it. An entry already in the
// history (Back, Forward, Reload) becomes that GET too.
HistoryItem* answeredRequest(Screen* screen, HistoryItem* copy, const Document* doc, unsigned flags) {
  if (!copy->post || !doc->redirectedToGet) return copy;
  HistoryItem* get = makeHistoryItem(doc->url, copy->referrer);
  if (!get) return copy;
  releaseHistoryItem(copy);
  if (flags & NoHistory) historyReplaceCurrent(screen->history, get->url, nullptr);
  return get;
}

}  // namespace

void showMadeDocument(Screen* screen, const char* url, Document* doc) {
  HistoryItem* item = screen && doc ? makeHistoryItem(url, nullptr) : nullptr;
  if (!item) return releaseDocument(doc);
  closeScreenList(screen);
  keepReadingPosition(screen);
  suspendDisplay();
  showLoaded(screen, item, doc, 0, nullptr);
}

bool loadItemAt(Screen* screen, const HistoryItem* item, unsigned flags, const ReadingPosition* at) {
  if (!screen || !item) return false;
  // A list over the page goes first: the load is the page's.
  closeScreenList(screen);
  // The copy comes first: item may be the screen's own, released below.
  HistoryItem* copy = copyHistoryItem(item);
  if (!copy) return false;
  // Schemes are case-insensitive: one spelling for the programs and the cache.
  lowerScheme(copy->url);
  if (screen->document && refusedScheme(copy->url)) {
    releaseHistoryItem(copy);
    return false;
  }
  const char* hash = urlFragment(copy->url);
  // A reload always fetches; a fragment or a kept row of the page on
  // display only moves the view.
  if (!(flags & BypassCache) && (hash || at) && namesPageShown(screen, copy->url, copy->post)) {
    moveWithinPage(screen, copy, flags, at);
    return true;
  }
  HistoryItem* fetched = fetchedItem(copy);
  if (!fetched) {
    releaseHistoryItem(copy);
    return false;
  }
  if (!(flags & NoHistory)) keepReadingPosition(screen);
  writeGotoLine(copy->url);
  suspendDisplay();
  Document* doc = documentFor(screen, fetched, flags);
  releaseHistoryItem(fetched);
  if (!doc) {  // KeptOnly, and nothing kept
    releaseHistoryItem(copy);
    resumeDisplay();
    return false;
  }
  // A fetch the user stopped leaves the page as it was, without an entry;
  // a new screen stays empty, for its opener to close.
  if (isFetchStopped(doc) && (screen->document || screenCount() > 1)) {
    releaseHistoryItem(copy);
    resumeDisplay();
    noteFetchStopped();
    return false;
  }
  copy = answeredRequest(screen, copy, doc, flags);
  showLoaded(screen, copy, doc, flags, at);
  return true;
}


void loadItem(Screen* screen, const HistoryItem* item, unsigned flags) {
  if (item && localReachAgreed(item)) loadItemAt(screen, item, flags, nullptr);
}

void loadUrl(Screen* screen, const char* url, unsigned flags) {
  if (!url) return;
  HistoryItem* item = makeHistoryItem(url, nullptr);
  loadItem(screen, item, flags);
  releaseHistoryItem(item);
}

// No URL would leave a screen without a page that no key could close.
Screen* openScreenWithUrl(const char* url, unsigned flags) {
  if (!url || !*url || refusedScheme(url)) return nullptr;
  Screen* screen = openScreenOrSay();
  loadUrl(screen, url, flags);
  return keptIfShown(screen);
}

Screen* openScreenWithItem(const HistoryItem* item, unsigned flags) {
  if (!item || refusedScheme(item->url) || !localReachAgreed(item)) return nullptr;
  Screen* screen = openScreenOrSay();
  loadItemAt(screen, item, flags, nullptr);
  return keptIfShown(screen);
}

