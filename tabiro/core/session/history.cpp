// The history ring: 16 slots, at most 15 entries, index arithmetic modulo
// 16; the slot after the newest entry stays free so start == end never
// means full.
#include "tabiro/core/session/history.h"

#include <cstring>

#include "platform/memory.h"
#include "tabiro/core/base/history_item.h"

namespace {

// Keeps a screen's visited URLs in a circular array, with reading positions and POST bodies in
// parallel arrays under the same slot index. The live entries run from start up to but not
// including end, and current is one of them unless the ring is empty. A push writes just after
// current, while stepping back, forward or to an index moves current alone. Slots outside the live
// range may still own old texts until a push reuses them or the ring is released.
int16_t nextSlot(int16_t i) { return int16_t((i + 1) % kHistorySlots); }
// Adding 16 first keeps the left side of % from going negative: slot 0 gives 15 % 16 = 15, not -1.
int16_t previousSlot(int16_t i) { return int16_t((i + kHistorySlots - 1) % kHistorySlots); }

}  // namespace

HistoryRing* newHistoryRing() {
  auto* ring = static_cast<HistoryRing*>(hostAlloc(sizeof(HistoryRing)));
  if (!ring) return nullptr;
  memset(ring->slots, 0, sizeof ring->slots);
  memset(ring->positions, 0, sizeof ring->positions);
  memset(ring->posts, 0, sizeof ring->posts);
  ring->start = 0;
  ring->end = 0;
  // One slot before 0, so the first push lands in slot 0 and historyForward finds nothing ahead.
  ring->current = kHistorySlots - 1;
  ring->passed = -1;
  return ring;
}

void releaseHistoryRing(HistoryRing* ring) {
  if (!ring) return;
  // Goes over all 16 slots, not just start to end, since cut-off and dropped entries still own
  // their texts.
  for (char* url : ring->slots) hostFree(url);
  for (PostBody* post : ring->posts) releasePostBody(post);
  hostFree(ring);
}

void historyPush(HistoryRing* ring, const char* url) {
  if (!ring || !url) return;
  // Copied before anything changes, so a failed allocation leaves the ring as it was.
  char* copy = hostStrdup(url);
  if (!copy) return;
  ring->passed = -1;
  ring->end = nextSlot(ring->current);  // cuts off what lay ahead
  hostFree(ring->slots[ring->end]);
  releasePostBody(ring->posts[ring->end]);
  ring->posts[ring->end] = nullptr;
  ring->slots[ring->end] = copy;
  ring->positions[ring->end] = ReadingPosition{};
  ring->current = ring->end;
  ring->end = nextSlot(ring->end);
  // With start 0 and current 14, a push fills slot 15 and end wraps to 0; start moves to 1,
  // leaving 15 entries.
  if (ring->end == ring->start) ring->start = nextSlot(ring->start);
}

const char* historyForward(HistoryRing* ring) {
  if (!ring || nextSlot(ring->current) == ring->end) return nullptr;
  ring->current = nextSlot(ring->current);
  return ring->slots[ring->current];
}

// An empty ring (start == end) has no entry to go back to; without this
// test current would walk into empty slots and the next push would leave
// 14 of them as entries.
const char* historyBack(HistoryRing* ring) {
  if (!ring || ring->current == ring->start || ring->start == ring->end) return nullptr;
  ring->current = previousSlot(ring->current);
  return ring->slots[ring->current];
}

void historyKeepPosition(HistoryRing* ring, const ReadingPosition& at) {
  if (!ring || ring->start == ring->end) return;
  ring->positions[ring->current] = at;
  ring->positions[ring->current].kept = true;
}

const ReadingPosition* historyPosition(const HistoryRing* ring) {
  if (!ring || ring->start == ring->end || !ring->positions[ring->current].kept) return nullptr;
  return &ring->positions[ring->current];
}

int historyCount(const HistoryRing* ring) {
  if (!ring) return 0;
  // With start 5 and end 2 this is (2 - 5 + 16) % 16 = 13.
  return (ring->end - ring->start + kHistorySlots) % kHistorySlots;
}

const char* historyEntry(const HistoryRing* ring, int i) {
  if (i < 0 || i >= historyCount(ring)) return nullptr;
  return ring->slots[(ring->start + i) % kHistorySlots];
}

int historyCurrentIndex(const HistoryRing* ring) {
  if (historyCount(ring) == 0) return -1;
  return (ring->current - ring->start + kHistorySlots) % kHistorySlots;
}

// Leaves passed alone, so showEntry can mark a declined entry and then return to the one on
// display.
const char* historyGoTo(HistoryRing* ring, int i) {
  if (i < 0 || i >= historyCount(ring)) return nullptr;
  ring->current = int16_t((ring->start + i) % kHistorySlots);
  return ring->slots[ring->current];
}

void historyPushPost(HistoryRing* ring, const char* url, const PostBody* post) {
  if (!ring || !url) return;
  int16_t before = ring->current;
  historyPush(ring, url);
  // A successful push always moves current by one slot, so an unchanged current means no entry was
  // made, and the body must not go to the old one.
  if (ring->current != before) ring->posts[ring->current] = copyPostBody(post);
}

const PostBody* historyPost(const HistoryRing* ring) {
  if (!ring || ring->start == ring->end) return nullptr;
  return ring->posts[ring->current];
}

const PostBody* historyEntryPost(const HistoryRing* ring, int i) {
  if (i < 0 || i >= historyCount(ring)) return nullptr;
  return ring->posts[(ring->start + i) % kHistorySlots];
}

void historyReplaceCurrent(HistoryRing* ring, const char* url, const PostBody* post) {
  if (!ring || !url || ring->start == ring->end) return;
  char* copy = hostStrdup(url);
  PostBody* body = copyPostBody(post);
  // Both copies must exist before the old texts are freed, so a failure keeps the entry whole.
  if (!copy || (post && !body)) {
    hostFree(copy);
    releasePostBody(body);
    return;
  }
  hostFree(ring->slots[ring->current]);
  releasePostBody(ring->posts[ring->current]);
  ring->slots[ring->current] = copy;
  ring->posts[ring->current] = body;
  ring->positions[ring->current] = ReadingPosition{};
}

void historyPassCurrent(HistoryRing* ring) {
  // Stores a slot number, not a list index, so it compares directly with current.
  if (ring && ring->start != ring->end) ring->passed = ring->current;
}

bool historyCurrentPassed(const HistoryRing* ring) {
  return ring && ring->start != ring->end && ring->passed == ring->current;
}

void historyForgetPassed(HistoryRing* ring) {
  if (ring) ring->passed = -1;
}
