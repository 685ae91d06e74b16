/*
 * Checks the text of a progress line and the moments at which one is due. A Progress remembers
 * when it last showed a line, so the steps run on one object in rising time.
 */
#include "companions/netgrab/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatProgress, SizesTotalsAndRates) {
  struct Case {
    int64_t now, total;
    double seconds;
    const char* line;
  };
  // A total of 0 means unknown and drops the total and percentage. 1536 of 3072 bytes in 2 seconds
  // is 50% at 768 B/s, and zero seconds gives a rate of 0.
  const Case cases[] = {
      {0, 0, 0.0, "0 B  0 B/s"},
      {1023, 0, 1.0, "1023 B  1023 B/s"},
      {1536, 3072, 2.0, "1.5 KB / 3.0 KB (50%)  768 B/s"},
      {5 * 1048576, 10 * 1048576, 10.0, "5.0 MB / 10.0 MB (50%)  512.0 KB/s"},
      {3LL << 30, 4LL << 30, 1.0, "3.0 GB / 4.0 GB (75%)  3.0 GB/s"},
  };
  for (const Case& c : cases) {
    char out[96];
    formatProgress(out, sizeof out, c.now, c.total, c.seconds);
    EXPECT_STREQ(out, c.line);
  }
}

TEST(ProgressUpdate, SilentForHalfASecondThenAtItsInterval) {
  struct Step {
    double seconds;
    bool shown;
  };
  Progress pipe;  // not a terminal: a line a second
  for (Step s : {Step{0.1, false}, Step{0.49, false}, Step{0.5, true}, Step{1.2, false},
                 Step{1.5, true}, Step{1.6, false}})
    EXPECT_EQ(progressUpdate(&pipe, 10, 100, s.seconds), s.shown) << s.seconds;
  EXPECT_FALSE(pipe.shown);  // a pipe gets whole lines, nothing left open

  // A terminal is updated more often: 0.8 is shown only 0.2 seconds after 0.6. Its line stays open
  // until progressEnd finishes it.
  Progress tty;
  tty.terminal = true;
  for (Step s : {Step{0.6, true}, Step{0.7, false}, Step{0.8, true}})
    EXPECT_EQ(progressUpdate(&tty, 10, 100, s.seconds), s.shown) << s.seconds;
  EXPECT_TRUE(tty.shown);
  progressEnd(&tty, 100, 100, 1.0);
  EXPECT_FALSE(tty.shown);

  Progress quiet;
  quiet.quiet = true;
  EXPECT_FALSE(progressUpdate(&quiet, 10, 100, 5.0));
}

}  // namespace
