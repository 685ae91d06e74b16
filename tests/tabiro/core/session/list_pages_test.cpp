// The link list takes each link's text from the rendering, after the
// link's mark: the marks it reads there are the converter's, up to the
// largest link number. Every list shows a URL without its user-info.
#include "tabiro/core/session/list_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/limits.h"
#include "platform/text_code.h"
#include "support/host_code.h"
#include "support/scratch_dir.h"
#include "support/sjis.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/session/history.h"

namespace {

struct MarkCase {
  const char* text;
  long number;    // -1: no mark at the start of the text
  size_t length;
};

const MarkCase kMarks[] = {
    {"#0>a", 0, 3},
    {"#65536>a", 65536, 7},
    {"#999999>", 999999, 8},
    {"#1000000>", 1000000, 9},         // past six digits
    {"#999999999>x", kLinkNumberMax, 11},
    {"#1000000000>", -1, 0},           // past the largest link number
    {"#12", -1, 0},
    {"#>", -1, 0},
    {"#1]", -1, 0},
    {"[1]", -1, 0},
    {"x#1>", -1, 0},
};

TEST(LinkMarks, TheListReadsMarksUpToTheLargestLinkNumber) {
  for (const MarkCase& c : kMarks) {
    long number = -1;
    size_t length = linkMarkAt(c.text, c.text + strlen(c.text), &number);
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(length ? number : -1, c.number) << c.text;
  }
}

// A URL as each list shows it: whole, readable, a user-info part as the
// mark, so no password and no user name posing as the host stands in the
// list's text. The link list's href keeps the URL as it is followed.
struct ShownCase {
  const char* what;
  const char* url;    // as kept
  const char* shown;  // UTF-8, compared in the host's code
};

const ShownCase kShown[] = {
    {"a password", "http://user:secret@127.0.0.1:8080/a.html", "http://…@127.0.0.1:8080/a.html"},
    {"a user name posing as the host", "http://www.bank.example@127.0.0.1/b.html", "http://…@127.0.0.1/b.html"},
    {"no user-info: unchanged", "http://h.test/c.html?x=1", "http://h.test/c.html?x=1"},
    {"an escape read, a control byte visible", "http://h.test/%E6%97%A5\x01.html", "http://h.test/日%01.html"},
    {"an @ in the path is no user-info", "http://h.test/p@q.html", "http://h.test/p@q.html"},
};

std::string hostText(const char* utf8) {
  return hostTextCode() == TextCode::kUtf8 ? std::string(utf8) : sjis(utf8);
}

class ListUrlTest : public ::testing::TestWithParam<TextCode> {
 protected:
  HostCodeScope code{GetParam()};
  ScratchDir dir;
  std::string page() const { return dir.read("list.htm"); }
};

TEST_P(ListUrlTest, HistoryListShowsEachUrlWithoutItsUserInfo) {
  for (const ShownCase& c : kShown) {
    SCOPED_TRACE(c.what);
    HistoryRing* ring = newHistoryRing();
    ASSERT_NE(ring, nullptr);
    historyPush(ring, c.url);
    ASSERT_EQ(writeHistoryListPage(ring, dir.at("list.htm").c_str()), 0);
    releaseHistoryRing(ring);
    std::string shown = hostText(c.shown);
    EXPECT_NE(page().find(">" + shown + "</a>"), std::string::npos) << page();
    EXPECT_EQ(page().find("secret"), std::string::npos) << page();
    EXPECT_EQ(page().find("bank"), std::string::npos) << page();
  }
}

// An untitled screen is listed by its URL, in its link's text and on the
// row under it.
TEST_P(ListUrlTest, ScreenListShowsEachUrlWithoutItsUserInfo) {
  for (const ShownCase& c : kShown) {
    SCOPED_TRACE(c.what);
    std::string url = c.url;
    ScreenLine lines[] = {{0, nullptr, url.c_str(), true}, {1, "Titled", url.c_str(), false}};
    ASSERT_EQ(writeScreenListPage(lines, 2, dir.at("list.htm").c_str()), 0);
    std::string shown = hostText(c.shown);
    EXPECT_NE(page().find("\">" + shown + "</a> "), std::string::npos) << page();
    EXPECT_NE(page().find("\">Titled</a><br>" + shown + "\r\n"), std::string::npos) << page();
    EXPECT_EQ(page().find("secret"), std::string::npos) << page();
    EXPECT_EQ(page().find("bank"), std::string::npos) << page();
  }
}

// The link list's line of a link: its href the URL whole (it is followed
// from there, and still logs in), its shown URL without the user-info.
TEST_P(ListUrlTest, LinkListShowsEachUrlWithoutItsUserInfoAndFollowsItWhole) {
  for (const ShownCase& c : kShown) {
    SCOPED_TRACE(c.what);
    std::string url = c.url;
    std::string line = url;
    line[line.find(':')] = ' ';  // the link list's "scheme rest"
    Document doc{};
    snprintf(doc.linkListPath, sizeof doc.linkListPath, "%s", dir.write("links", line + "\r\n").c_str());
    snprintf(doc.fragmentListPath, sizeof doc.fragmentListPath, "%s", dir.write("fragments", "f\r\n").c_str());
    snprintf(doc.textRenderingPath, sizeof doc.textRenderingPath, "%s", dir.write("text", "#0>go\n").c_str());
    long count = 0;
    ASSERT_EQ(writeLinkListPage(&doc, dir.at("list.htm").c_str(), &count), 0);
    EXPECT_EQ(count, 1);
    std::string href = url;
    for (size_t at = 0; (at = href.find('&', at)) != std::string::npos; at += 5) href.replace(at, 1, "&amp;");
    std::string expected = "<li><a href=\"" + href + "#f\">go</a><br>" + hostText(c.shown) + "#f\r\n";
    EXPECT_NE(page().find(expected), std::string::npos) << page();
  }
}

INSTANTIATE_TEST_SUITE_P(HostCodes, ListUrlTest, ::testing::Values(TextCode::kShiftJis, TextCode::kUtf8),
                         [](const ::testing::TestParamInfo<TextCode>& info) {
                           return info.param == TextCode::kUtf8 ? std::string("Utf8") : std::string("ShiftJis");
                         });

}  // namespace
