#include "tabiro/core/fetch/local_reach.h"

#include <gtest/gtest.h>

namespace {

// Every way a move is made, from every kind of page, to every kind of
// URL: only a page of the network aiming at this machine's files is
// stopped, and only a link it offers may go on a yes.
TEST(LocalReach, OnlyTheNetworkIsStoppedAtLocalFiles) {
  struct Case {
    const char* from;
    const char* url;
    LocalReach link, refresh, form;
  } cases[] = {
      {"http://h/p.html", "file:///etc/passwd", kReachAsk, kReachRefused, kReachRefused},
      {"https://h/p.html", "FILE:///etc/", kReachAsk, kReachRefused, kReachRefused},
      {"ftp://h/dir/", "file:///home/u/", kReachAsk, kReachRefused, kReachRefused},
      {"http://h/p.html", "ngres:///tmp/b?/tmp/h", kReachAsk, kReachRefused, kReachRefused},
      {"http://h/p.html", "NgRes:///tmp/b?/tmp/h", kReachAsk, kReachRefused, kReachRefused},
      // Other moves of the network page go on.
      {"http://h/p.html", "http://h/file:///etc/passwd", kReachFree, kReachFree, kReachFree},
      {"http://h/p.html", "https://other/", kReachFree, kReachFree, kReachFree},
      {"http://h/p.html", "/file:x", kReachFree, kReachFree, kReachFree},
      // Pages of this machine and the user's own moves are not asked about.
      {"file:///home/u/BOOKMARK.HTM", "file:///home/u/a.txt", kReachFree, kReachFree, kReachFree},
      {"ngres:///tmp/b?/tmp/h", "file:///etc/passwd", kReachFree, kReachFree, kReachFree},
      {nullptr, "file:///etc/passwd", kReachFree, kReachFree, kReachFree},
      {"", "file:///etc/passwd", kReachFree, kReachFree, kReachFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from ? c.from : "(none)") + " -> " + c.url);
    EXPECT_EQ(localReach(c.from, c.url, kReachByLink), c.link);
    EXPECT_EQ(localReach(c.from, c.url, kReachByRefresh), c.refresh);
    EXPECT_EQ(localReach(c.from, c.url, kReachByForm), c.form);
  }
}

}  // namespace
