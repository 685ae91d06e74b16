// HistoryItem records: owned copies of the URL and the referrer.
#include "tabiro/core/history_item.h"

#include <cstdlib>
#include <cstring>

HistoryItem* makeHistoryItem(const char* url, const char* referrer) {
  if (url == nullptr || *url == '\0') return nullptr;
  auto* item = static_cast<HistoryItem*>(calloc(1, sizeof(HistoryItem)));
  if (item == nullptr) return nullptr;
  item->url = strdup(url);
  item->referrer = referrer ? strdup(referrer) : nullptr;
  if (item->url == nullptr || (referrer && item->referrer == nullptr)) {
    releaseHistoryItem(item);
    return nullptr;
  }
  return item;
}

HistoryItem* copyHistoryItem(const HistoryItem* item) {
  if (item == nullptr) return nullptr;
  return makeHistoryItem(item->url, item->referrer);
}

void releaseHistoryItem(HistoryItem* item) {
  if (item == nullptr) return;
  free(item->url);
  free(item->referrer);
  free(item);
}
