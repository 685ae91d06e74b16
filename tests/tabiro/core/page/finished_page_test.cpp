// What the core hands a view: the page prepared, its files named by kind,
// a failed preparation turned into its message, %T the rendering only for
// HTML.
#include "tabiro/core/page/finished_page.h"

#include <gtest/gtest.h>

#include <string>

#include "tabiro/config/media_types.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/viewer/view.h"
#include "tabiro/core/work_area_helper.h"

namespace {

// Only htm and txt get rules, so a.bin in the tests below stays a document of no known type. The
// fake programs must be in place before a page is finished, since preparing HTML runs them.
class FinishedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    ASSERT_EQ(addExtensionRule("txt text/plain"), 0);
    area.fakeSiftAndConverter();
  }
  // Builds a document that owns a real body file, which releaseDocument later removes. With no
  // header the extension in url alone decides the kind, and a fresh work path for each call lets
  // several documents exist at once.
  Document* response(const char* url, const std::string& body) {
    std::string path = uniqueWorkPath();
    WorkArea::write(path, body);
    return readResponse(url, path.c_str(), nullptr);
  }
  WorkArea area;
};

TEST_F(FinishedPageTest, HtmlIsPreparedAndNamesItsFiles) {
  Document* doc = response("http://h/a.htm", "<p>page</p>\n");
  Page page;
  ASSERT_TRUE(finishPage(doc, &page));
  EXPECT_TRUE(doc->prepared);
  EXPECT_EQ(page.kind, kHtmlPage);
  EXPECT_STREQ(page.url, "http://h/a.htm");
  // The fake converter puts TITLE : before the body, so this text proves that textPath names the
  // converted rendering and not the body.
  EXPECT_EQ(WorkArea::read(page.textPath), "TITLE : <p>page</p>\n");
  EXPECT_EQ(WorkArea::read(page.linkListPath), "http://h/a.htm\n");
  EXPECT_EQ(page.fragmentListPath, doc->fragmentListPath);
  EXPECT_EQ(page.attributesPath, doc->attributesPath);
  EXPECT_NE(doc->attributesPath[0], '\0');
  EXPECT_EQ(page.textFormPath, doc->textRenderingPath);
  // For C strings EXPECT_EQ compares addresses, so the page must point at the document's own path
  // and not at a copy. A Page is therefore valid only while its document is.
  EXPECT_EQ(page.contentPath, doc->bodyPath);
  releaseDocument(doc);
}

// The view of a page whose converter failed says so in place of an empty
// page.
TEST_F(FinishedPageTest, FailedPreparationIsAMessage) {
  // Makes the fake converter fail, and has to be written before makeView, which prepares the page.
  WorkArea::write(area.root + "/conv.status", "3");
  Document* doc = response("http://h/a.htm", "<p>page</p>\n");
  View* view = makeView(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->type, kMessageView);
  ASSERT_NE(doc->preparationFailure, nullptr);
  EXPECT_EQ(view->page.message, doc->preparationFailure);
  // The view goes first because its message is the text held by the document.
  destroyView(view);
  releaseDocument(doc);
}

TEST_F(FinishedPageTest, OtherKinds) {
  // All three documents are created when the table is initialised, before the first case runs.
  struct Case {
    const char* what;
    Document* doc;
    int16_t kind;
    int16_t viewType;
  } cases[] = {
      {"text", response("http://h/a.txt", "plain\n"), kTextPage, kTextView},
      {"data", response("http://h/a.bin", "\x01\x02"), kOtherPage, kMenuView},
      {"message", messageDocument(kMessageFileNotFound), kMessagePage, kMessageView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page;
    ASSERT_TRUE(finishPage(c.doc, &page));
    EXPECT_EQ(page.kind, c.kind);
    // A message has no file, so here and in the next check null is expected on both sides.
    EXPECT_EQ(page.contentPath, contentFile(c.doc));
    // %T is the body for all but HTML, also for a text shown converted.
    EXPECT_EQ(page.textFormPath, contentFile(c.doc));
    if (c.kind == kTextPage) {
      EXPECT_EQ(page.textPath, readableText(c.doc));
    }
    if (c.kind == kMessagePage) {
      EXPECT_EQ(page.message, c.doc->messageText);
    }
    // The document was already finished above; making a view of it must work a second time.
    View* view = makeView(c.doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->type, c.viewType);
    destroyView(view);
    // The message document needs no exception here, as releasing it leaves it in place.
    releaseDocument(c.doc);
  }
  Page page;
  // A null document, which readResponse can return, is refused by both functions, so a caller may
  // pass its result straight on and test only the outcome.
  EXPECT_FALSE(finishPage(nullptr, &page));
  EXPECT_EQ(makeView(nullptr), nullptr);
}

}  // namespace
