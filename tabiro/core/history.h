// The history ring of one screen: the URLs visited in it, at most 15, with
// the entry on display; going back and forth moves only that entry.
#pragma once
#include <cstdint>

enum { kHistorySlots = 16, kHistoryEntries = 15 };

struct HistoryRing {
  char* slots[kHistorySlots];  // owned texts, or null
  int16_t start;               // oldest entry
  int16_t end;                 // slot written next
  int16_t current;             // entry on display
};

// Every slot empty, start 0, end 0, current 15. Null when memory runs out.
HistoryRing* newHistoryRing();
// Frees every URL and the ring. Null is fine.
void releaseHistoryRing(HistoryRing* ring);

// Cuts off the entries after current, then appends a copy of url; the
// oldest entry is dropped when 15 are held. Nothing without memory.
void historyPush(HistoryRing* ring, const char* url);
// The URL now current, or null at the oldest (back) or newest (forward)
// entry. The text stays the ring's.
const char* historyBack(HistoryRing* ring);
const char* historyForward(HistoryRing* ring);
