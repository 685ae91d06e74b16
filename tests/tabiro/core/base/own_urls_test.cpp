/*
 * Checks the parser and the writer of the browser's own addresses against each other. A table
 * fixes what each form parses to, and numbered addresses are then written out, one of them being
 * parsed again.
 */
#include "tabiro/core/base/own_urls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The forms the lists and the home page write, in any case of their
// letters; anything else of the scheme is none of ours, so it is refused.
TEST(OwnUrls, FormsAndNumbers) {
  const struct {
    const char* url;
    bool own;
    OwnUrlKind kind;
    int number;
  } cases[] = {
      {"tabiro://history/0", true, OwnUrlKind::kHistoryEntry, 0},
      {"tabiro://history/14", true, OwnUrlKind::kHistoryEntry, 14},
      {"TABIRO://Screen/3", true, OwnUrlKind::kScreen, 3},
      {"tabiro://bookmarks", true, OwnUrlKind::kBookmarks, 0},
      {"tabiro://history", true, OwnUrlKind::kList, 0},
      {"tabiro://links", true, OwnUrlKind::kList, 0},
      {"tabiro://screens", true, OwnUrlKind::kList, 0},
      {"tabiro://message/", true, OwnUrlKind::kNone, 0},
      {"tabiro://history/", true, OwnUrlKind::kNone, 0},
      {"tabiro://history/1x", true, OwnUrlKind::kNone, 0},
      {"tabiro://history/-1", true, OwnUrlKind::kNone, 0},
      {"tabiro://history/99999", true, OwnUrlKind::kNone, 0},
      {"tabiro://bookmarks/x", true, OwnUrlKind::kNone, 0},
      {"http://history/1", false, OwnUrlKind::kNone, 0},
      {"tabirox://history/1", false, OwnUrlKind::kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isOwnUrl(c.url), c.own);
    OwnUrl own = parseOwnUrl(c.url);
    EXPECT_EQ(own.kind, c.kind);
    EXPECT_EQ(own.number, c.number);
  }
  char url[32];
  // The result takes 18 characters and a terminating zero, so 32 bytes are enough. The kind is
  // written in lower case whatever case the parser accepts.
  ownNumberedUrl(OwnUrlKind::kScreen, 15, url, sizeof url);
  EXPECT_STREQ(url, "tabiro://screen/15");
  ownNumberedUrl(OwnUrlKind::kHistoryEntry, 2, url, sizeof url);
  EXPECT_EQ(parseOwnUrl(url).number, 2);
}

}  // namespace
