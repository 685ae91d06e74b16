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
// POST is asked for first; refused, entry `was` is current again.
void showEntry(Screen* screen, const char* url, int was) {
  const PostBody* post = historyPost(screen->history);
  if (!repostAgreed(post)) {
    historyGoTo(screen->history, was);
    return;
  }
  HistoryItem* item = makePostItem(url, nullptr, post);
  // A page that did not come (its fetch stopped) leaves the entry shown
  // the current one.
  if (!item || !loadItemAt(screen, item, NoHistory | FromHistory, historyPosition(screen->history)))
    historyGoTo(screen->history, was);
  releaseHistoryItem(item);
}

// Back and Forward. At either end the bottom line says there is nowhere
// to go.
void goToEntry(Screen* screen, const char* (*step)(HistoryRing*), TabiroText atTheEnd) {
  keepReadingPosition(screen);
  int was = historyCurrentIndex(screen->history);
  const char* url = step(screen->history);
  if (!url) return showBottomNote(tabiroText(atTheEnd));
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
