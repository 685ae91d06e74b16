#include "tabiro/core/session/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory.h"
#include "tabiro/core/base/history_item.h"

namespace {

struct Ring {
  HistoryRing* ring = newHistoryRing();
  ~Ring() { releaseHistoryRing(ring); }
  void push(const std::string& url) { historyPush(ring, url.c_str()); }
  std::string back() { return text(historyBack(ring)); }
  std::string forward() { return text(historyForward(ring)); }
  static std::string text(const char* url) { return url ? url : "(none)"; }
  // Every URL from the oldest entry to the newest, current marked with *.
  std::string entries() const {
    std::string out;
    for (int i = ring->start; i != ring->end; i = (i + 1) % kHistorySlots)
      out += std::string(i == ring->current ? "*" : "") + ring->slots[i] + " ";
    return out;
  }
};

std::string page(int n) { return "http://h/" + std::to_string(n); }

TEST(HistoryRing, NewRingHasNothingEitherWay) {
  Ring r;
  EXPECT_EQ(r.ring->start, 0);
  EXPECT_EQ(r.ring->end, 0);
  EXPECT_EQ(r.ring->current, 15);
  EXPECT_EQ(r.back(), "(none)");
  EXPECT_EQ(r.forward(), "(none)");
  r.push("a");  // back on the empty ring moved nothing
  EXPECT_EQ(r.entries(), "*a ");
  EXPECT_EQ(r.back(), "(none)");
}

TEST(HistoryRing, SixteenLoadsKeepTheLastFifteen) {
  Ring r;
  for (int n = 1; n <= 16; ++n) r.push(page(n));
  std::vector<std::string> seen;
  for (int i = 0; i < 14; ++i) seen.push_back(r.back());
  EXPECT_EQ(seen.front(), page(15));
  EXPECT_EQ(seen.back(), page(2));  // the oldest kept
  EXPECT_EQ(r.back(), "(none)");
  EXPECT_EQ(r.back(), "(none)");
  for (int n = 3; n <= 16; ++n) EXPECT_EQ(r.forward(), page(n));
  EXPECT_EQ(r.forward(), "(none)");
}

TEST(HistoryRing, ALoadAfterGoingBackCutsWhatLayAhead) {
  Ring r;
  r.push("A");
  r.push("B");
  r.push("C");
  EXPECT_EQ(r.back(), "B");
  EXPECT_EQ(r.back(), "A");
  r.push("D");
  EXPECT_EQ(r.entries(), "A *D ");
  EXPECT_EQ(r.forward(), "(none)");
  EXPECT_EQ(r.back(), "A");
  EXPECT_EQ(r.forward(), "D");
}

// Each entry keeps the row its page had when it was left; a new entry in a
// reused slot has none, and an empty ring keeps nothing.
TEST(HistoryRing, EntriesKeepTheirReadingPositions) {
  Ring r;
  historyKeepPosition(r.ring, ReadingPosition{7, 1, false});
  EXPECT_EQ(historyPosition(r.ring), nullptr);
  r.push("A");
  EXPECT_EQ(historyPosition(r.ring), nullptr);
  historyKeepPosition(r.ring, ReadingPosition{100000, 70000, false});
  r.push("B");
  historyKeepPosition(r.ring, ReadingPosition{20, 0, false});
  EXPECT_EQ(r.back(), "A");
  const ReadingPosition* at = historyPosition(r.ring);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->lineOffset, 100000u);
  EXPECT_EQ(at->rowIndex, 70000u);
  EXPECT_EQ(r.forward(), "B");
  ASSERT_NE(historyPosition(r.ring), nullptr);
  EXPECT_EQ(historyPosition(r.ring)->lineOffset, 20u);
  EXPECT_EQ(r.back(), "A");
  r.push("C");  // into B's slot: B's row goes with it
  EXPECT_EQ(historyPosition(r.ring), nullptr);
}

// Wrapping past slot 15 many times keeps 15 entries and drops the oldest.
TEST(HistoryRing, LongRunsWrapAndCutAcrossSlotFifteen) {
  Ring r;
  for (int n = 1; n <= 40; ++n) r.push(page(n));
  for (int i = 0; i < 5; ++i) r.back();
  r.push("cut");
  std::string expected;
  for (int n = 26; n <= 35; ++n) expected += page(n) + " ";
  EXPECT_EQ(r.entries(), expected + "*cut ");
  for (int n = 41; n <= 60; ++n) r.push(page(n));
  expected.clear();
  for (int n = 46; n <= 59; ++n) expected += page(n) + " ";
  EXPECT_EQ(r.entries(), expected + "*" + page(60) + " ");
}

TEST(HistoryRing, PushWithoutMemoryChangesNothing) {
  Ring r;
  r.push("A");
  hostFailAllocationAt(1);
  r.push("B");
  hostFailAllocationAt(0);
  EXPECT_EQ(r.entries(), "*A ");
  hostFailAllocationAt(1);
  EXPECT_EQ(newHistoryRing(), nullptr);
  hostFailAllocationAt(0);
}

}  // namespace

// A page reached by POST keeps its body with its entry, and only there:
// the entries around it and one that takes its slot later have none.
TEST(HistoryRing, PostEntriesKeepTheirBody) {
  HistoryRing* ring = newHistoryRing();
  char bytes[] = "a=1&b=2";
  PostBody body{const_cast<char*>("application/x-www-form-urlencoded"), bytes, 7};
  historyPush(ring, "http://h/form");
  historyPushPost(ring, "http://h/result", &body);
  historyPush(ring, "http://h/next");
  EXPECT_EQ(historyPost(ring), nullptr);
  ASSERT_STREQ(historyBack(ring), "http://h/result");
  const PostBody* kept = historyPost(ring);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept->bytes, bytes) << "a copy";
  EXPECT_EQ(std::string(kept->bytes, kept->length), "a=1&b=2");
  EXPECT_STREQ(kept->type, "application/x-www-form-urlencoded");
  ASSERT_STREQ(historyBack(ring), "http://h/form");
  EXPECT_EQ(historyPost(ring), nullptr);
  historyPush(ring, "http://h/other");  // takes the POST entry's slot
  EXPECT_EQ(historyPost(ring), nullptr);
  releaseHistoryRing(ring);
}

// A POST answered by a GET after a redirect: its entry becomes that GET,
// its body and reading position gone, the entries around it as they were.
TEST(HistoryRing, ReplacingTheCurrentEntryMakesItAGet) {
  Ring r;
  char bytes[] = "pw=1";
  PostBody body{const_cast<char*>("application/x-www-form-urlencoded"), bytes, 4};
  r.push("http://h/form");
  historyPushPost(r.ring, "http://h/signin", &body);
  historyKeepPosition(r.ring, ReadingPosition{40, 2, true});
  r.push("http://h/next");
  EXPECT_EQ(r.back(), "http://h/signin");
  historyReplaceCurrent(r.ring, "http://h/account", nullptr);
  EXPECT_EQ(r.entries(), "http://h/form *http://h/account http://h/next ");
  EXPECT_EQ(historyPost(r.ring), nullptr);
  EXPECT_EQ(historyPosition(r.ring), nullptr);
  EXPECT_NE(historyEntryPost(r.ring, 1), &body);
  historyReplaceCurrent(r.ring, "http://h/again", &body);
  ASSERT_NE(historyEntryPost(r.ring, 1), nullptr);
  EXPECT_EQ(std::string(historyEntryPost(r.ring, 1)->bytes, 4), "pw=1");
  EXPECT_EQ(historyEntryPost(r.ring, 0), nullptr);
  EXPECT_EQ(historyEntryPost(r.ring, 3), nullptr);  // past the entries
  Ring empty;
  historyReplaceCurrent(empty.ring, "http://h/x", nullptr);
  EXPECT_EQ(empty.entries(), "");
}

// The entry marked passed is known while it is current, and a push
// forgets the mark.
TEST(HistoryRing, APassedEntryIsMarkedUntilForgottenOrAPush) {
  Ring r;
  for (int i = 0; i < 3; ++i) r.push(page(i));
  EXPECT_FALSE(historyCurrentPassed(r.ring));
  EXPECT_EQ(r.back(), page(1));
  historyPassCurrent(r.ring);
  EXPECT_TRUE(historyCurrentPassed(r.ring));
  EXPECT_EQ(r.forward(), page(2));
  EXPECT_FALSE(historyCurrentPassed(r.ring));  // another entry
  EXPECT_EQ(r.back(), page(1));
  EXPECT_TRUE(historyCurrentPassed(r.ring));
  historyForgetPassed(r.ring);
  EXPECT_FALSE(historyCurrentPassed(r.ring));
  historyPassCurrent(r.ring);
  r.push(page(9));  // forgets it
  EXPECT_EQ(r.back(), page(1));
  EXPECT_FALSE(historyCurrentPassed(r.ring));
}
