/*
 * Checks parseScaledCount with a table of words, limits and wanted values. A word is digits with
 * at most one suffix k, m or g in either case, scaling by 1024 per step, so "2k" gives 2048. The
 * limit is inclusive and applies after scaling.
 */
#include "common/scaled_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct CountCase {
  const char* word;
  int64_t limit;
  bool ok;
  int64_t value;
};

TEST(ScaledCount, DigitsAndOneSuffixUpToTheLimit) {
  const CountCase cases[] = {
      {"0", 10, true, 0},
      {"512", INT64_MAX, true, 512},
      {"2k", INT64_MAX, true, 2048},
      {"3M", INT64_MAX, true, 3 << 20},
      {"1g", INT64_MAX, true, int64_t(1) << 30},
      {"8G", INT64_MAX, true, int64_t(8) << 30},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"1k", 1023, false, 0},   // the scaled value counts against the limit
      {"1k", 1024, true, 1024},
      {"", INT64_MAX, false, 0},
      {"-1", INT64_MAX, false, 0},
      {"+1", INT64_MAX, false, 0},
      {" 1", INT64_MAX, false, 0},
      {"1 ", INT64_MAX, false, 0},
      {"1kk", INT64_MAX, false, 0},
      {"1x", INT64_MAX, false, 0},
      {"k", INT64_MAX, false, 0},
      {"99999999999999999999", INT64_MAX, false, 0},  // past what strtoll holds
      {"9007199254740992G", INT64_MAX, false, 0},     // wraps when scaled
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.word);
    // No row wants -7, so a write on a failing row shows up. "9007199254740992G" is 2^53 times
    // 2^30, which wraps to 0 in 64 bits and would pass a limit check made only after multiplying.
    int64_t out = -7;
    EXPECT_EQ(parseScaledCount(c.word, c.limit, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.value : -7);  // untouched on failure
  }
}

}  // namespace
