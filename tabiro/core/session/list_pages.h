// The pages of the lists the browser shows over a screen's page: the
// screen's history, the page's links and the open screens, written as HTML
// in the host's text code and prepared like any page. Each entry holds
// exactly one link, in the order of the entries, so a list's link numbers
// are its entries' (the link list's are the page's own numbers) and
// choosing one goes the normal link path. The history's and the screens'
// links are the browser's own URLs (own_urls.h).
#pragma once
#include <cstddef>

struct Document;
struct HistoryRing;

// One open screen as its list shows it.
struct ScreenLine {
  int slot;           // its slot in the screen table
  const char* title;  // host text, or null
  const char* url;
  bool current;       // the screen the list was asked from
};

// The link mark "#N>" at p in a rendering, N up to kLinkNumberMax: its
// length, its number in *number; 0 when none stands there.
size_t linkMarkAt(const char* p, const char* end, long* number);

// 0, or -1 when the page could not be written whole.
int writeHistoryListPage(const HistoryRing* ring, const char* path);
// page: a prepared HTML page (its link list, fragments and rendering).
// *count gets the number of its links.
int writeLinkListPage(const Document* page, const char* path, long* count);
int writeScreenListPage(const ScreenLine* lines, int count, const char* path);
// The page written at body as a document of the URL, shown as HTML and
// never stored in the cache; null when the header cannot be written or
// memory runs out (the body then goes).
Document* listPageDocument(const char* url, const char* body);
