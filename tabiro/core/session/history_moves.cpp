// Back, Forward, the history list's entries and Reload: the history's
// entry shown at the row it had, a POST sent again only when the user
// says so.
#include "tabiro/core/session/history_moves.h"

#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/session/shown_page.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"

namespace {

// A page reached by POST is sent again only when the user says so, asked
// over the page on display.
bool repostAgreed(const PostBody* post) { return !post || askYesNo(tabiroText(kRepostText)); }

// The history's entry now current (at url), shown as Back and Forward
// show it: its page at the row it had when it was left. A page reached by
// POST is asked for first: yes sends it again and shows the new answer;
// no shows the answer kept from before, or, with none kept, says so and
// marks the entry for Back and Forward to go past. Entry `was` is current
// again whenever no page came.
void showEntry(Screen* screen, const char* url, int was) {
  HistoryRing* ring = screen->history;
  const PostBody* post = historyPost(ring);
  HistoryItem* item = makePostItem(url, nullptr, post);
  unsigned flags = NoHistory | FromHistory;
  bool declined = post && !askYesNo(tabiroText(kRepostText));
  if (post) flags |= declined ? KeptOnly : BypassCache;
  // A page that did not come (its fetch stopped) leaves the entry shown
  // the current one.
  bool shown = item && loadItemAt(screen, item, flags, historyPosition(ring));
  releaseHistoryItem(item);
  if (shown) return;
  if (declined) {
    historyPassCurrent(ring);
    showBottomNote(tabiroText(kRepostDeclinedText));
  }
  historyGoTo(ring, was);
}

// Back and Forward. At either end the bottom line says there is nowhere
// to go; a POST entry just declined is gone past.
void goToEntry(Screen* screen, const char* (*step)(HistoryRing*), TabiroText atTheEnd) {
  keepReadingPosition(screen);
  HistoryRing* ring = screen->history;
  int was = historyCurrentIndex(ring);
  const char* url = step(ring);
  if (url && historyCurrentPassed(ring)) url = step(ring);
  historyForgetPassed(ring);
  if (!url) {
    historyGoTo(ring, was);
    return showBottomNote(tabiroText(atTheEnd));
  }
  showEntry(screen, url, was);
}

}  // namespace

void reloadPage(Screen* screen, unsigned flags) {
  if (screen->item && !repostAgreed(screen->item->post)) return;
  ReadingPosition at;
  bool kept = readingPosition(screen, &at);
  HistoryItem* copy = copyHistoryItem(screen->item);
  loadItemAt(screen, copy, flags, kept ? &at : nullptr);
  releaseHistoryItem(copy);
}

void goBack(Screen* screen) { goToEntry(screen, historyBack, kNoEarlierPageText); }
void goForward(Screen* screen) { goToEntry(screen, historyForward, kNoLaterPageText); }

void goToHistoryEntry(Screen* screen, int i) {
  int was = historyCurrentIndex(screen->history);
  if (i == was) return;
  keepReadingPosition(screen);
  if (const char* url = historyGoTo(screen->history, i)) showEntry(screen, url, was);
}
