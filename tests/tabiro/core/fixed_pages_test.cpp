/*
 * Checks the numbered message documents, the file URLs of the pages beside the program, and the
 * lines that bookmarking adds to a file. The bookmark tests reuse a message document as one of the
 * pages to record, so they also depend on its URL and title. Each test first sets up its own
 * browser state or work area, since the functions under test take settings and paths from there.
 */
#include "tabiro/core/fixed_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/bookmarks.h"
#include "tabiro/core/document.h"
#include "tabiro/core/file_names.h"
#include "work_area_helper.h"

namespace {

TEST(MessageDocuments, EightFixedRecords) {
  FreshBrowser state;
  ASSERT_EQ(cp932Init(), 0);
  const std::string texts[] = {
      "",
      sjis("メモリが足りません。"),
      sjis("ファイルが見つかりません。"),
      sjis("ファイル名が長すぎます。"),
      sjis("そのプロトコルには対応していません。"),
      sjis("NETGRABがエラーで終了しました。"
           "データは取得できませんでした。"),
      sjis("何らかのエラーです。"),
      sjis("作業ファイルにアクセスできませんでした。"),
  };
  // The message number indexes texts, so the array needs an entry for each number below
  // kMessageCount, in the same order.
  for (int n = 0; n < kMessageCount; ++n) {
    SCOPED_TRACE(n);
    Document* doc = messageDocument(n);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, kMessageDocument);
    EXPECT_EQ(std::string(doc->messageText), texts[n]);
    EXPECT_STREQ(doc->url, "tabiro://message/");
    EXPECT_EQ(doc->mediaType, mediaTypeFor("tabiro/message"));
    EXPECT_EQ(doc->mediaType->id, kMessageId);
    EXPECT_EQ(doc->contentType, nullptr);
    EXPECT_EQ(doc->saveFormats, nullptr);
    EXPECT_FALSE(doc->storable);
  }
  EXPECT_EQ(messageDocument(kMessageCount), nullptr);
  EXPECT_EQ(messageDocument(-1), nullptr);
}

TEST(PageUrls, FileUrlsOfTheFilesBesideTheProgram) {
  FreshBrowser state;
  setProgramPath("core_test");
  struct {
    const char* (*url)();
    const char* name;
  } pages[] = {{homeUrl, "MYHOME.HTM"}, {helpUrl, "TBHELP.TXT"}, {bookmarkUrl, "BOOKMARK.HTM"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    char path[kPathField];
    programDirPath(page.name, path);
    ASSERT_EQ(path[0], '/');
    // The path is absolute, so its leading slash follows the two of the scheme and the URL has
    // three in a row.
    EXPECT_EQ(std::string(page.url()), std::string("file://") + path);
  }
}

class BookmarkTest : public ::testing::Test {
 protected:
  std::string file() { return area.files() + "BOOKMARK.HTM"; }
  WorkArea area;
};

TEST_F(BookmarkTest, AppendsOneLinePerBookmark) {
  area.fakeSiftAndConverter();
  ASSERT_EQ(addExtensionRule("htm text/html"), 0);
  std::string body = uniqueWorkPath();
  WorkArea::write(body, "Top page\n");
  Document* page = readResponse("http://h/", body.c_str(), nullptr);
  ASSERT_NE(page, nullptr);
  page->mediaType = mediaTypeFor("text/html");
  page->kind = kHtmlDocument;
  WorkArea::write(file(), "<H1>Bookmarks</H1>\r\n");
  appendBookmark(file().c_str(), page);
  // Message documents are fixed records, so unlike page this one is not released.
  appendBookmark(file().c_str(), messageDocument(kMessageFileNotFound));
  EXPECT_EQ(WorkArea::read(file()),
            "<H1>Bookmarks</H1>\r\n"
            "<A HREF=\"http://h/\">Top page</A><BR>\r\n"
            "<A HREF=\"tabiro://message/\">" + sjis("TABIRO メッセージ") + "</A><BR>\r\n");
  releaseDocument(page);
}

TEST_F(BookmarkTest, RedirectedPageRecordsItsRealUrl) {
  std::string header = area.files() + "h.res";
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nX-Real-URI: http://h/real.txt\r\n");
  Document* doc = readResponse("http://h/asked", "/body", header.c_str());
  // The file does not exist yet, so this append has to create it. The document has no title of its
  // own, and the real URL serves as both link and text.
  appendBookmark(file().c_str(), doc);
  EXPECT_EQ(WorkArea::read(file()),
            "<A HREF=\"http://h/real.txt\">http://h/real.txt</A><BR>\r\n");
  releaseDocument(doc);
}

TEST_F(BookmarkTest, UnwritableFileAddsNothingAndSaysNothing) {
  std::string dir = area.files() + "no/such/dir/BOOKMARK.HTM";
  appendBookmark(dir.c_str(), messageDocument(kMessageEmpty));
  EXPECT_FALSE(WorkArea::exists(dir));
}

}  // namespace
