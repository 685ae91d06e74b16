// The URL of a load made ready for the fetch, and the document it shows:
// kept in the screen's history, or retrieved.
#include "tabiro/core/session/load_fetch.h"

#include "common/bytes.h"
#include "common/url_display.h"
#include "common/url_forms.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/retrieval.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/session/back_cache.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"

void lowerScheme(char* url) {
  for (size_t i = 0, n = urlSchemeLength(url); i < n; ++i)
    url[i] = asciiLower(url[i]);
}

HistoryItem* fetchedItem(const HistoryItem* wanted) {
  char* url = urlWithoutFragment(wanted->url);
  HistoryItem* item = url ? makePostItem(url, wanted->referrer, wanted->post) : nullptr;
  hostFree(url);
  return item;
}

Document* documentFor(const Screen* screen, const HistoryItem* fetched, unsigned flags) {
  const HistoryRing* history = screen->history;
  if (flags & BypassCache) releaseDocument(takeKeptDocument(history, fetched->url, fetched->post));
  Document* kept =
      (flags & FromHistory) ? takeKeptDocument(history, fetched->url, fetched->post) : nullptr;
  if (kept || (flags & KeptOnly)) return kept;
  return retrieveItem(fetched, flags);
}

void writeGotoLine(const char* url) {
  // One row, as the link-number entry shows a link: a line that wrapped
  // would scroll the screen while the page loads.
  const char kLead[] = "goto ";
  char shown[kRowTextField];
  int columns = screenTextColumns() - int(sizeof kLead - 1);
  fitUrlToColumns(url, columns, tabiroText(kEllipsisText), shown, sizeof shown);
  textPrintf(textStdout(), "\n%s%s\n", kLead, shown);
}
