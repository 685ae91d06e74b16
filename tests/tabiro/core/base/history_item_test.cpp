/*
 * Checks that history items own their strings, by overwriting the caller's buffers after an item
 * is made and releasing the item before its copy is read. It also covers missing strings and
 * failed allocations.
 */
#include "tabiro/core/base/history_item.h"

#include <gtest/gtest.h>

#include "platform/memory.h"

namespace {

TEST(HistoryItem, CopiesAreIndependentOfTheirSource) {
  char url[] = "http://h/a", referrer[] = "http://h/from";
  HistoryItem* item = makeHistoryItem(url, referrer);
  ASSERT_NE(item, nullptr);
  url[0] = referrer[0] = 'X';
  HistoryItem* copy = copyHistoryItem(item);
  releaseHistoryItem(item);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->url, "http://h/a");
  EXPECT_STREQ(copy->referrer, "http://h/from");
  releaseHistoryItem(copy);
}

TEST(HistoryItem, UrlIsRequiredAndReferrerOptional) {
  EXPECT_EQ(makeHistoryItem("", "http://h/"), nullptr);
  EXPECT_EQ(makeHistoryItem(nullptr, nullptr), nullptr);
  HistoryItem* item = makeHistoryItem("http://h/", nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->referrer, nullptr);
  HistoryItem* copy = copyHistoryItem(item);
  EXPECT_EQ(copy->referrer, nullptr);
  releaseHistoryItem(copy);
  releaseHistoryItem(item);
}

// The record, the URL, the referrer: whichever has no memory, no item
// comes back and nothing is left over (the leak checker sees the rest).
TEST(HistoryItem, NoMemoryGivesNoItem) {
  // Fails the first, second and third allocation in turn, and each time no item may come back. At
  // n = 4 nothing is left to fail, so the item is whole and the loop ends; another allocation in
  // makeHistoryItem would move that number.
  for (int n = 1;; ++n) {
    hostFailAllocationAt(n);
    HistoryItem* item = makeHistoryItem("http://h/a", "http://h/from");
    bool fired = hostAllocationFailureFired();
    hostFailAllocationAt(0);
    if (!fired) {
      EXPECT_NE(item, nullptr);
      EXPECT_EQ(n, 4) << "the record, the URL, the referrer";
      releaseHistoryItem(item);
      break;
    }
    EXPECT_EQ(item, nullptr) << n;
  }
}

}  // namespace
