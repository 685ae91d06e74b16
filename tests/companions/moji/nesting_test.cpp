#include "companions/moji/nesting.h"

#include <gtest/gtest.h>

#include "companions/moji/moji_check_helper.h"

namespace {

TEST(Nesting, DropsOnlyTagsPastTheBound) {
  std::string page = "<div><div><div>x</div></div></div>";
  EXPECT_EQ(boundNesting(&page, 2), 1u);
  EXPECT_EQ(page, "<div><div>x</div></div>");
}

TEST(Nesting, SelfClosingAndImpliedTagsDoNotCount) {
  // A thousand unclosed paragraphs, items and links are no nesting.
  std::string page;
  for (int i = 0; i < 1000; ++i) page += "<p><li><a href=x>a<br><img src=y>";
  std::string before = page;
  EXPECT_EQ(boundNesting(&page, 10), 0u);
  EXPECT_EQ(page, before);
}

TEST(Nesting, RawTextIsNotScannedForTags) {
  std::string page = "<script><div><div><div></script><div>x</div>";
  EXPECT_EQ(boundNesting(&page, 2), 0u);
}

// A hundred thousand nested elements would exhaust the parser; the page
// still renders, text intact.
TEST(Nesting, DeepPageStillRenders) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<div><span>";
  page += "deep text";
  std::string got = renderPage(page);
  EXPECT_EQ(toUtf8(got), "deep text\n");
}

}  // namespace
