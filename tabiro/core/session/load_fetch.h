// What a load fetches: the URL as the programs and the cache take it, and
// the document, the page kept for Back and Forward or a fetch.
#pragma once

struct Document;
struct HistoryItem;
struct Screen;

// Schemes are case-insensitive: one spelling (lower case) for the
// programs and the cache.
void lowerScheme(char* url);
// The item as it is fetched: the fragment is never sent, nor part of the
// cache key. Null without memory.
HistoryItem* fetchedItem(const HistoryItem* wanted);
// Back and Forward (FromHistory) show a kept page as it was, the one kept
// for the same request (URL and POST body); a reload (BypassCache) drops
// the kept copy and fetches; any other load fetches. KeptOnly: null when
// nothing is kept.
Document* documentFor(const Screen* screen, const HistoryItem* fetched, unsigned flags);
// The line "goto URL" on standard output before a fetch, as the old
// program wrote it, the URL as every shown URL is (fitUrlToColumns:
// readable, a user-info part as a mark, so no password is on the screen)
// and cut to the row.
void writeGotoLine(const char* url);
