#include "tabiro/core/page/first_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/work_area_helper.h"
#include "tabiro/viewer/view.h"

namespace {

// A page of count numbered sections, each with an anchor and a link.
std::string sections(int count) {
  std::string page = "<html><head><title>Big</title></head><body>\n";
  for (int i = 1; i <= count; ++i)
    page += "<h2 id=\"s" + std::to_string(i) + "\">Section " + std::to_string(i) +
            "</h2>\n<p>Some words of section " + std::to_string(i) + " and <a href=\"p" +
            std::to_string(i) + ".html\">link " + std::to_string(i) + "</a>.</p>\n";
  return page + "</body></html>\n";
}

struct PrefixCase {
  const char* name;
  std::string page;
  bool cut;  // a prefix is written
};

TEST(PagePrefix, CutBeforeTheFirstTagPastTheFirstScreensBytes) {
  std::string tags = sections(6000);  // about 400 KB
  std::string small = tags.substr(0, size_t(kFirstScreenPageBytes));
  std::string withNul = tags;
  withNul[100] = '\0';
  // Tags only at the start: past the prefix's bytes one long text.
  std::string longText = tags.substr(0, size_t(kFirstScreenBytes) - 10) +
                         std::string(size_t(kFirstScreenPageBytes), 'x');
  const PrefixCase cases[] = {
      {"a large page", tags, true},
      {"a page at the threshold", small, false},
      {"a NUL before the cut", withNul, false},
      {"no tag within reach of the cut", longText, false},
  };
  WorkArea area;
  std::string page = area.files() + "page.htm", prefix = area.files() + "prefix.htm";
  for (const PrefixCase& c : cases) {
    WorkArea::write(page, c.page);
    hostDelete(prefix.c_str());
    EXPECT_EQ(writePagePrefix(page.c_str(), prefix.c_str()), c.cut) << c.name;
    if (!c.cut) {
      EXPECT_FALSE(WorkArea::exists(prefix)) << c.name;
      continue;
    }
    size_t at = c.page.find('<', size_t(kFirstScreenBytes));
    EXPECT_EQ(WorkArea::read(prefix), c.page.substr(0, at)) << c.name;
  }
  EXPECT_FALSE(writePagePrefix((area.files() + "none.htm").c_str(), prefix.c_str()));
  EXPECT_FALSE(WorkArea::exists(prefix));
}

// The real link extractor and converter on a page over the threshold.
class FirstScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    area.fakeSiftAndConverter();
    std::string tagsift = std::string(TABIRO_BIN_DIR) + "/tagsift";
    ASSERT_TRUE(WorkArea::exists(tagsift)) << "tagsift not built";
    unlink((area.bin() + "tagsift").c_str());
    ASSERT_EQ(symlink(tagsift.c_str(), (area.bin() + "tagsift").c_str()), 0);
    setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji");
  }
  Document* htmlPage(const std::string& page) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, page);
    return readResponse("http://h/big.htm", body.c_str(), nullptr);
  }
  WorkArea area;
};

// The rows before the last (the cut may end the last one early).
std::string rowsBeforeTheLast(const std::string& text) {
  size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The number of the link to url in the list: its line's index, or -1.
int lineOf(const std::string& list, const std::string& line) {
  size_t at = list.find(line + "\r\n");
  if (at == std::string::npos) return -1;
  int n = 0;
  for (size_t i = 0; i < at; ++i) n += list[i] == '\n';
  return n;
}

TEST_F(FirstScreenTest, ThePrefixIsReplacedByTheWholeWithTheSameRowsAndLinkNumbers) {
  const int kSections = 6000;
  Document* doc = htmlPage(sections(kSections));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(prepareHtmlFirstScreen(doc), 0);
  ASSERT_TRUE(doc->restPending);
  std::string list = WorkArea::read(doc->linkListPath);
  std::string prefix = WorkArea::read(doc->textRenderingPath);
  std::string last = "link " + std::to_string(kSections);
  int number = lineOf(list, "http //h/p" + std::to_string(kSections) + ".html");
  ASSERT_EQ(number, kSections - 1);  // the whole page's list from the start
  EXPECT_NE(prefix.find("#0>link 1."), std::string::npos);
  EXPECT_EQ(prefix.find(last), std::string::npos);
  EXPECT_STREQ(doc->anchorsPath, "");  // the side files wait for the whole pass
  EXPECT_NE(doc->attributesPath[0], '\0');  // the prefix's rows are painted meanwhile

  ASSERT_EQ(completeHtml(doc), 0);
  EXPECT_FALSE(doc->restPending);
  std::string whole = WorkArea::read(doc->textRenderingPath);
  EXPECT_EQ(whole.substr(0, rowsBeforeTheLast(prefix).size()), rowsBeforeTheLast(prefix));
  EXPECT_GT(whole.size(), prefix.size() * 4);
  EXPECT_NE(whole.find("#" + std::to_string(number) + ">" + last + "."), std::string::npos);
  EXPECT_EQ(WorkArea::read(doc->linkListPath), list);
  EXPECT_NE(WorkArea::read(doc->anchorsPath).find(" s" + std::to_string(kSections)),
            std::string::npos);
  EXPECT_NE(doc->attributesPath[0], '\0');
  EXPECT_EQ(completeHtml(doc), 1);  // nothing pending any more
  EXPECT_EQ(area.workFiles(), filesOf(doc));  // no prefix or page left aside
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(FirstScreenTest, ASmallPageIsLaidOutWholeAtOnce) {
  Document* doc = htmlPage(sections(50));
  ASSERT_EQ(prepareHtmlFirstScreen(doc), 0);
  EXPECT_FALSE(doc->restPending);
  EXPECT_NE(WorkArea::read(doc->textRenderingPath).find("#49>link 50."), std::string::npos);
  EXPECT_NE(doc->anchorsPath[0], '\0');
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
}

TEST_F(FirstScreenTest, ALargePageOpenedForItsWholeIsNotCut) {
  Document* doc = htmlPage(sections(6000));
  View* view = makeView(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(doc->restPending);
  EXPECT_NE(WorkArea::read(doc->textRenderingPath).find("#5999>link 6000."), std::string::npos);
  destroyView(view);
  releaseDocument(doc);
}

}  // namespace
