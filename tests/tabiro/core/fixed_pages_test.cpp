#include "tabiro/core/fixed_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "tabiro/config/media_types.h"
#include "tabiro/core/document.h"
#include "tabiro/core/startup.h"
#include "work_area_helper.h"

namespace {

TEST(MessageDocuments, EightFixedRecords) {
  const char* texts[] = {
      "",
      "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
      "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
      "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B",
      "\x82\xBB\x82\xCC\x83v\x83\x8D\x83g\x83R\x83\x8B\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5"
      "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B",
      "NETGRAB\x82\xAA\x83G\x83\x89\x81[\x82\xC5\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
      "B\x83" "f\x81[\x83^\x82\xCD\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
      "\x82\xB5\x82\xBD\x81" "B",
      "\x89\xBD\x82\xE7\x82\xA9\x82\xCC\x83G\x83\x89\x81[\x82\xC5\x82\xB7\x81" "B",
      "\x8D\xEC\x8B\xC6\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x83" "A\x83N\x83Z\x83X\x82\xC5\x82\xAB"
      "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B",
  };
  for (int n = 0; n < kMessageCount; ++n) {
    SCOPED_TRACE(n);
    Document* doc = messageDocument(n);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, kMessageDocument);
    EXPECT_STREQ(doc->messageText, texts[n]);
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
  appendBookmark(file().c_str(), messageDocument(kMessageFileNotFound));
  EXPECT_EQ(WorkArea::read(file()),
            "<H1>Bookmarks</H1>\r\n"
            "<A HREF=\"http://h/\">Top page</A><BR>\r\n"
            "<A HREF=\"tabiro://message/\">TABIRO \x83\x81\x83" "b\x83Z\x81[\x83W</A><BR>\r\n");
  releaseDocument(page);
}

TEST_F(BookmarkTest, RedirectedPageRecordsItsRealUrl) {
  std::string header = area.files() + "h.res";
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nX-Real-URI: http://h/real.txt\r\n");
  Document* doc = readResponse("http://h/asked", "/body", header.c_str());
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
