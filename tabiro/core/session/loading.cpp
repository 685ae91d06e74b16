// Loading pages into screens: the fetch or the kept page, its view made
// and placed (at a kept row, a fragment's anchor or the top), the note
// under it and the refresh it asks for; a move inside the page on display
// needs no fetch. A load may free the view whose key handler called it.
#include "tabiro/core/session/loading.h"

#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "common/url_forms.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/session/back_cache.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/fragments.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/session/refresh.h"
#include "tabiro/core/fetch/retrieval.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

void lowerScheme(char* url) {
  for (size_t i = 0, n = urlSchemeLength(url); i < n; ++i)
    url[i] = asciiLower(url[i]);
}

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

// Back and Forward show a kept page as it was; a reload drops the kept
// copy and fetches; any other load fetches.
Document* documentFor(const Screen* screen, const HistoryItem* fetched, unsigned flags) {
  if (flags & BypassCache) releaseDocument(takeKeptDocument(screen->history, fetched->url));
  Document* kept = (flags & FromHistory) ? takeKeptDocument(screen->history, fetched->url) : nullptr;
  return kept ? kept : retrieveItem(fetched, flags);
}

// Fragment names are cut to what the bottom line holds beside the note.
constexpr size_t kNoteFragmentMax = 40;
// So is a scheme retrieval does not read.
constexpr size_t kNoteSchemeMax = 24;

// A URL retrieval never reads (mailto:, javascript:, ftp: without a
// proxy...) leaves the page on display and says so, naming its scheme.
void noteSchemeNotFetched(const char* url) {
  size_t length = urlSchemeLength(url);
  char scheme[kNoteSchemeMax * 3 + 1];
  boundedCopy(scheme, length + 1 < sizeof scheme ? length + 1 : sizeof scheme, length ? url : "?");
  for (char* c = scheme; *c; ++c) *c = asciiLower(*c);
  char shown[kNoteSchemeMax * 4 + 1];
  visibleText(scheme, shown, sizeof shown);
  shown[textCutLength(hostTextCode(), shown, kNoteSchemeMax)] = '\0';
  char note[sizeof shown + 64];
  snprintf(note, sizeof note, tabiroText(kSchemeNotFetchedText), shown);
  showBottomNote(note);
}

// Whether a load stops before anything changes: a scheme retrieval does
// not read, with a page on display that can stay. With none open yet
// (start-up) the message page stands in.
bool refusedScheme(const char* url) {
  if (retrievesScheme(url) || screenCount() == 0 || !currentView()) return false;
  noteSchemeNotFetched(url);
  return true;
}

// A new screen whose first page did not come (its fetch was stopped)
// closes again: the screen on display stays.
Screen* keptIfShown(Screen* screen) {
  if (!screen || screen->document) return screen;
  closeScreen(screen);
  return nullptr;
}

void noteUnknownFragment(const char* fragment) {
  char shown[kNoteFragmentMax + 1];
  char name[kNoteFragmentMax * 3 + 1];
  boundedCopy(name, sizeof name, fragment);
  readableUrl(name, shown, sizeof shown);
  shown[textCutLength(hostTextCode(), shown, kNoteFragmentMax)] = '\0';
  char note[kNoteFragmentMax + 64];
  snprintf(note, sizeof note, tabiroText(kNoAnchorText), shown);
  showBottomNote(note);
}

// A page with a text on display, under which a note can stand.
bool showsText(const Document* doc) {
  if (doc->kind == kTextDocument) return true;
  return doc->kind == kHtmlDocument && doc->preparationFailure == nullptr;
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

// One note under a page just loaded: a cut body first, then a fragment
// the page lacks, then what the cache has to say, then what the fetch
// program went without (both wait for a page they can stand on).
void showLoadNote(const Document* doc, bool fragmentFound, const char* hash) {
  if (doc->bodyCut) {
    showBottomNote(tabiroText(kBodyCutText));
  } else if (!fragmentFound && doc->kind != kMessageDocument) {
    noteUnknownFragment(hash + 1);
  } else if (showsText(doc)) {
    const char* note = takeCacheNotice();
    if (!note) note = takeFetchNotice();
    if (note) showBottomNote(note);
  }
}

void showDocument(Screen* screen, const HistoryItem* item, unsigned flags) {
  View* view = makeView(screen->document);
  if (!view) return;
  screen->view = view;
  setViewScreen(view, screen);
  if (flags & NoHistory) return;
  historyPushPost(screen->history, item->url, item->post);
  dropForgottenDocuments(screen->history);
}

// The URL names the page on display (its fragment aside), as loaded or as
// the server answered after a redirect.
bool namesDocumentShown(const Screen* screen, const char* url) {
  const Document* doc = screen->document;
  if (!doc || !screen->view || (doc->kind != kHtmlDocument && doc->kind != kTextDocument)) return false;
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

// A move inside the page on display: no fetch, a history entry of its own.
void moveWithinDocument(Screen* screen, HistoryItem* wanted, unsigned flags, const ReadingPosition* at) {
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

// The item as it is fetched: the fragment is never sent, nor part of the
// cache key.
HistoryItem* fetchedItem(const HistoryItem* wanted) {
  char* url = urlWithoutFragment(wanted->url);
  HistoryItem* item = url ? makePostItem(url, wanted->referrer, wanted->post) : nullptr;
  hostFree(url);
  return item;
}

// With every slot in use the user is told, instead of nothing happening.
Screen* openScreenOrSay() {
  Screen* screen = openScreen();
  if (!screen && screenCount() >= kScreenSlots) showBottomNote(tabiroText(kNoMoreScreensText));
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

// A link from a page of the network to a file of this machine is
// followed only on a yes, asked over the page with the URL in view.
bool reachAgreed(const HistoryItem* item) {
  switch (localReach(item->referrer, item->url, kReachByLink)) {
    case kReachFree: return true;
    case kReachRefused: showBottomNote(tabiroText(kLocalRefusedText)); return false;
    case kReachAsk: break;
  }
  const char* question = tabiroText(kOpenLocalText);
  char readable[kUrlLineSize], cut[kUrlLineSize];
  readableUrl(item->url, readable, sizeof readable);
  int room = screenTextColumns() - 1 - (hostTextWidth(question) - 2);  // less "%s"
  fitToColumns(readable, room, cut, sizeof cut);
  char asked[kUrlLineSize + kRowTextField];
  snprintf(asked, sizeof asked, question, cut);
  return askYesNo(asked);
}

}  // namespace

// Where the reader is in the screen's page, as the history keeps it.
bool readingPosition(const Screen* screen, ReadingPosition* out) {
  SavedPosition at;
  if (!screen->view || !viewReadingPosition(screen->view, &at)) return false;
  *out = ReadingPosition{at.lineOffset, at.rowIndex, true};
  return true;
}

// The page being left keeps where the reader was, for Back and Forward.
void keepReadingPosition(Screen* screen) {
  ReadingPosition at;
  if (readingPosition(screen, &at)) historyKeepPosition(screen->history, at);
}

namespace {

// The document in the screen's place (the page left kept for Back where
// it can be), its view made, placed and shown with the note under it.
// The display is suspended; copy becomes the screen's item.
void showLoaded(Screen* screen, HistoryItem* copy, Document* doc, unsigned flags, const ReadingPosition* at) {
  releaseViewAndDocument(screen);
  releaseHistoryItem(screen->item);
  screen->item = copy;
  screen->document = doc;
  showDocument(screen, copy, flags);
  const char* hash = urlFragment(copy->url);
  bool found = placeView(screen, hash ? hash + 1 : nullptr, at);
  if (screen->view) pushView(screen->view);
  resumeDisplay();
  showLoadNote(screen->document, found, hash);
  // A new page only: Back, Forward and Reload show a refreshing page itself.
  if (!(flags & NoHistory)) followRefresh(screen);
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

void loadItemAt(Screen* screen, const HistoryItem* item, unsigned flags, const ReadingPosition* at) {
  if (!screen || !item) return;
  // A list over the page goes first: the load is the page's.
  closeScreenList(screen);
  // The copy comes first: item may be the screen's own, released below.
  HistoryItem* copy = copyHistoryItem(item);
  if (!copy) return;
  // Schemes are case-insensitive: one spelling for the programs and the cache.
  lowerScheme(copy->url);
  if (screen->document && refusedScheme(copy->url)) return releaseHistoryItem(copy);
  const char* hash = urlFragment(copy->url);
  // A reload always fetches; a fragment or a kept row of the page on
  // display only moves the view.
  if (!(flags & BypassCache) && (hash || at) && namesDocumentShown(screen, copy->url))
    return moveWithinDocument(screen, copy, flags, at);
  HistoryItem* fetched = fetchedItem(copy);
  if (!fetched) return releaseHistoryItem(copy);
  if (!(flags & NoHistory)) keepReadingPosition(screen);
  char* shown = visibleTextCopy(copy->url);
  textPrintf(textStdout(), "\ngoto %s\n", shown ? shown : "");
  hostFree(shown);
  suspendDisplay();
  Document* doc = documentFor(screen, fetched, flags);
  releaseHistoryItem(fetched);
  // A fetch the user stopped leaves the page as it was, without an entry;
  // a new screen stays empty, for its opener to close.
  if (isFetchStopped(doc) && (screen->document || screenCount() > 1)) {
    releaseHistoryItem(copy);
    resumeDisplay();
    showBottomNote(tabiroText(kFetchStoppedText));
    return;
  }
  showLoaded(screen, copy, doc, flags, at);
}


void loadItem(Screen* screen, const HistoryItem* item, unsigned flags) {
  if (item && reachAgreed(item)) loadItemAt(screen, item, flags, nullptr);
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
  if (!item || refusedScheme(item->url) || !reachAgreed(item)) return nullptr;
  Screen* screen = openScreenOrSay();
  loadItemAt(screen, item, flags, nullptr);
  return keptIfShown(screen);
}

