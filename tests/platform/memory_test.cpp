#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fresh_memory.h"

namespace {

// TABIRO_FREE_MEMORY for one scope (null: unset), read by a fresh record.
using FreeMemoryEnv = MemoryBound;

}  // namespace

TEST(HostMemory, BoundFromTheEnvironment) {
  struct Case {
    const char* value;
    size_t bound;
  } cases[] = {
      {nullptr, kDefaultFreeMemory},
      {"", kDefaultFreeMemory},
      {"65536", 65536},
      {"0", 0},
      {"12k", kDefaultFreeMemory},  // not a byte count: ignored
      {"-5", kDefaultFreeMemory},
      {"99999999999999999999999", size_t(-1)},
  };
  for (const Case& c : cases) {
    FreeMemoryEnv env(c.value);
    EXPECT_EQ(hostFreeMemory(), c.bound) << (c.value ? c.value : "(unset)");
  }
}

// Allocations do not read the environment: the bound stays as the record
// read it; a new record reads it anew.
TEST(HostMemory, BoundIsReadOncePerRecord) {
  FreeMemoryEnv env("4096");
  EXPECT_EQ(hostFreeMemory(), 4096u);
  setenv("TABIRO_FREE_MEMORY", "16", 1);
  void* block = hostAlloc(100);
  EXPECT_NE(block, nullptr);
  hostFree(block);
  EXPECT_EQ(hostFreeMemory(), 4096u);
  FreshHostMemory fresh;
  EXPECT_EQ(hostFreeMemory(), 16u);
  EXPECT_EQ(hostAlloc(100), nullptr);
}

TEST(HostMemory, BlocksAboveTheBoundAreRefused) {
  FreeMemoryEnv env("4096");
  void* fits = hostAlloc(4096);
  EXPECT_NE(fits, nullptr);
  EXPECT_EQ(hostAlloc(4097), nullptr);
  EXPECT_EQ(hostRealloc(fits, 4097), nullptr);
  void* grown = hostRealloc(fits, 4000);  // fits stays valid after a refusal
  EXPECT_NE(grown, nullptr);
  hostFree(grown);
}

TEST(HostMemory, StringCopiesAreHostBlocks) {
  char* whole = hostStrdup("abc");
  char* part = hostStrndup("abcdef", 2);
  char* empty = hostStrndup("abc", 0);
  EXPECT_STREQ(whole, "abc");
  EXPECT_STREQ(part, "ab");
  EXPECT_STREQ(empty, "");
  hostFree(whole);
  hostFree(part);
  hostFree(empty);
  hostFailAllocationAt(1);
  EXPECT_EQ(hostStrdup("abc"), nullptr);
  FreeMemoryEnv env("3");  // room for two characters and the NUL
  char* fits = hostStrdup("ab");
  EXPECT_STREQ(fits, "ab");
  hostFree(fits);
  EXPECT_EQ(hostStrdup("abc"), nullptr);
}

TEST(HostMemory, InjectedFailureHitsTheNthAllocationOnly) {
  hostFailAllocationAt(3);
  void* a = hostAlloc(8);
  void* b = hostRealloc(nullptr, 8);
  void* c = hostAlloc(8);
  void* d = hostAlloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  hostFree(a);
  hostFree(b);
  hostFree(d);
}

// The query says whether the failure last set has come: not before the
// nth allocation, from it on, and no longer once another is set.
TEST(HostMemory, InjectedFailureTellsWhetherItFired) {
  hostFailAllocationAt(2);
  void* a = hostAlloc(8);
  EXPECT_FALSE(hostAllocationFailureFired());
  EXPECT_EQ(hostAlloc(8), nullptr);
  EXPECT_TRUE(hostAllocationFailureFired());
  void* b = hostAlloc(8);
  EXPECT_TRUE(hostAllocationFailureFired());
  hostFailAllocationAt(5);
  EXPECT_FALSE(hostAllocationFailureFired());
  hostFailAllocationAt(0);
  EXPECT_FALSE(hostAllocationFailureFired());
  hostFree(a);
  hostFree(b);
}
