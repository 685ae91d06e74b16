// The history ring of one screen: the URLs visited in it, at most 15, with
// the entry on display; going back and forth moves only that entry.
#pragma once
#include <cstdint>

struct PostBody;

// The old program's ring: 16 slots, one always free, so 15 entries.
enum { kHistorySlots = 16, kHistoryEntries = 15 };

// Where the reader was in an entry's page when it was left: the top row of
// the screen, as the viewer keeps it (the offset of its line in the text
// and the row within that line). Wide enough for any text the host loads.
struct ReadingPosition {
  uint64_t lineOffset;
  uint32_t rowIndex;
  bool kept;  // false: the page was never left, it opens as a new one
};

struct HistoryRing {
  char* slots[kHistorySlots];  // owned texts, or null
  ReadingPosition positions[kHistorySlots];  // one per slot
  PostBody* posts[kHistorySlots];  // owned: the body of an entry reached by POST, or null
  int16_t start;               // oldest entry
  int16_t end;                 // slot written next
  int16_t current;             // entry on display
  int16_t passed;              // the slot Back and Forward step past once, or -1
};

// Every slot empty, start 0, end 0, current 15, none passed. Null when
// memory runs out.
HistoryRing* newHistoryRing();
// Frees every URL and the ring. Null is fine.
void releaseHistoryRing(HistoryRing* ring);

// Cuts off the entries after current, then appends a copy of url (with no
// reading position); the oldest entry is dropped when 15 are held.
// Nothing without memory.
void historyPush(HistoryRing* ring, const char* url);
// The URL now current, or null at the oldest (back) or newest (forward)
// entry. The text stays the ring's.
const char* historyBack(HistoryRing* ring);
const char* historyForward(HistoryRing* ring);

// The reading position of the entry now current: kept when its page is
// left, given back when it is returned to (null when none was kept).
void historyKeepPosition(HistoryRing* ring, const ReadingPosition& at);
const ReadingPosition* historyPosition(const HistoryRing* ring);

// The entries from the oldest: how many, and the URL of entry i (null past
// the last). The texts stay the ring's.
int historyCount(const HistoryRing* ring);
const char* historyEntry(const HistoryRing* ring, int i);
// The entry on display as such an index, -1 for an empty ring; and entry i
// made the one on display (the history list's choice), as Back and Forward
// move it: its URL, or null (nothing moved) past the entries.
int historyCurrentIndex(const HistoryRing* ring);
const char* historyGoTo(HistoryRing* ring, int i);

// historyPush for a page reached by POST: the entry keeps a copy of its
// body (none without memory), so going back to it can ask before sending
// it again.
void historyPushPost(HistoryRing* ring, const char* url, const PostBody* post);
// The body of the entry now current, or null for one reached by GET; and
// the same of entry i (from the oldest).
const PostBody* historyPost(const HistoryRing* ring);
const PostBody* historyEntryPost(const HistoryRing* ring, int i);
// The entry now current becomes url, reached by post (copied; null for a
// GET), with no reading position: a POST whose answer came to a GET after
// a redirect is that GET. Nothing without memory or an entry.
void historyReplaceCurrent(HistoryRing* ring, const char* url, const PostBody* post);

// A POST entry the user would not send again, with no answer kept to show:
// the next step of Back or Forward onto it goes past it. It is the entry
// now current that is marked; the mark is for one step, and a push
// forgets it.
void historyPassCurrent(HistoryRing* ring);
bool historyCurrentPassed(const HistoryRing* ring);
void historyForgetPassed(HistoryRing* ring);
