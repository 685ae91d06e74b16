// HistoryItem: a URL to retrieve and the URL of the page it was reached
// from, plus the retrieval flags the navigation commands pass along.
#pragma once

struct HistoryItem {
  char* url;        // owned, never empty
  char* referrer;   // owned, or null
  bool postResult;  // the page answered a form sent by POST: never kept for Back
};

// Retrieval flags (one word).
enum RetrievalFlag : unsigned {
  BypassCache = 0x0001,   // the cache program is not asked
  NoProxyCache = 0x0002,  // ask a proxy for a fresh copy
  NoHistory = 0x0100,     // the load is not recorded in the history
  FromHistory = 0x0200,   // Back or Forward: a page kept prepared is shown as it was
};

// Copies both texts. Null for an empty or missing URL, or no memory.
HistoryItem* makeHistoryItem(const char* url, const char* referrer);
HistoryItem* copyHistoryItem(const HistoryItem* item);
void releaseHistoryItem(HistoryItem* item);  // null is fine
