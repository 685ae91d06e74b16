// HistoryItem records: owned copies of the URL and the referrer.
#include "tabiro/core/history_item.h"

#include "common/visible_text.h"
#include "platform/memory.h"

HistoryItem* makeHistoryItem(const char* url, const char* referrer) {
  if (url == nullptr || *url == '\0') return nullptr;
  auto* item = static_cast<HistoryItem*>(hostAlloc(sizeof(HistoryItem)));
  if (item == nullptr) return nullptr;
  // Every URL the browser goes to passes here: no control byte goes on.
  item->url = visibleTextCopy(url);
  item->referrer = referrer ? visibleTextCopy(referrer) : nullptr;
  item->postResult = false;
  if (item->url == nullptr || (referrer && item->referrer == nullptr)) {
    releaseHistoryItem(item);
    return nullptr;
  }
  return item;
}

HistoryItem* copyHistoryItem(const HistoryItem* item) {
  if (item == nullptr) return nullptr;
  HistoryItem* copy = makeHistoryItem(item->url, item->referrer);
  if (copy) copy->postResult = item->postResult;
  return copy;
}

void releaseHistoryItem(HistoryItem* item) {
  if (item == nullptr) return;
  hostFree(item->url);
  hostFree(item->referrer);
  hostFree(item);
}
