// The Japanese Debian reference, marked as the link extractor marks it,
// must render soundly page by page.
#include <dirent.h>
#include <gtest/gtest.h>

#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"

namespace {

const char kDocs[] = "/usr/share/debian-reference";

TEST(RealPages, DebianReferenceJapanese) {
  std::vector<std::string> pages;
  if (DIR* d = opendir(kDocs)) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The suffix is 8 characters long, so the size test keeps size() - 8 from wrapping round on
      // a shorter name.
      if (n.size() > 8 && n.compare(n.size() - 8, 8, ".ja.html") == 0) pages.push_back(std::string(kDocs) + "/" + n);
    }
    closedir(d);
  }
  // A directory that cannot be opened leaves the list empty just as one without Japanese pages
  // does, so both skip the test.
  if (pages.empty()) GTEST_SKIP() << "no " << kDocs << "/*.ja.html: install debian-reference-ja (tools/setup test)";
  for (const std::string& p : pages) {
    std::string page = markLinks(readFile(p));
    std::string text = renderPage(page);
    ASSERT_GT(text.size(), 1000u) << p;
    EXPECT_EQ(text.compare(0, 8, "TITLE : "), 0) << p;
    // The count runs on through the attribute check below, so one page reports at most ten
    // problems between the two loops.
    int problems = 0;
    for (const std::string& problem : renderingProblems(page, text))
      if (++problems <= 10) ADD_FAILURE() << p << ": " << problem;
    EXPECT_EQ(problems, 0) << p;
    SideTexts side;
    // Asking for attributes must leave the text as it was, since they are then checked against the
    // first rendering.
    EXPECT_EQ(renderPage(page, "/S", &side), text) << p << ": the attributes changed the text";
    for (const std::string& problem : attributeProblems(text, side.attributes, LayoutCode{}))
      if (++problems <= 10) ADD_FAILURE() << p << ": " << problem;
  }
}

}  // namespace
