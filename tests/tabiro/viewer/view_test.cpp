#include "tabiro/viewer/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/scripted_machine.h"
#include "tabiro/console/key_event.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

class ViewTest : public ViewerScreenTest {
 protected:
  View* htmlWithLinks(const std::string& links) {
    doc = makeDoc(kHtmlDocument, "http://example.test/", "<p>", "text\n", links);
    view = makeView(doc);
    pushView(view);
    return view;
  }
  void TearDown() override {
    removeView(view);
    destroyView(view);
    releaseDocument(doc);
    ViewerScreenTest::TearDown();
  }
  Document* doc = nullptr;
  View* view = nullptr;
};

TEST_F(ViewTest, TypeFollowsTheDocumentKind) {
  struct {
    int16_t kind;
    int16_t type;
  } cases[] = {{kHtmlDocument, kHtmlView}, {kTextDocument, kTextView}, {kOtherDocument, kMenuView}};
  for (const auto& t : cases) {
    Document* d = makeDoc(t.kind, "http://example.test/x", "x");
    View* v = makeView(d);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, t.type);
    EXPECT_EQ(v->page.url, d->url);
    EXPECT_EQ(v->screen, nullptr);
    EXPECT_EQ(v->flags, 0);
    destroyView(v);
    releaseDocument(d);
  }
  View* m = makeView(messageDocument(kMessageFileNotFound));
  EXPECT_EQ(m->type, kMessageView);
  destroyView(m);
  EXPECT_EQ(makeView(nullptr), nullptr);
}

TEST_F(ViewTest, MessageViewShowsItsText) {
  Document* message = messageDocument(kMessageFileNotFound);
  view = makeView(message);
  pushView(view);
  EXPECT_EQ(consoleOutput().substr(consoleOutput().size() - strlen(message->messageText)),
            message->messageText);
  EXPECT_NE(view->flags & kViewShown, 0);
}

TEST_F(ViewTest, UnknownTypeIsNotShown) {
  View odd = {};
  odd.type = 5;
  EXPECT_EQ(showView(&odd), -1);
  hideView(&odd);
  KeyEvent event = {1, 0, 0x1C, '\r'};
  viewKey(&odd, &event);
}

struct LinkCase {
  const char* what;
  long n;
  const char* found;  // null: not found
};

TEST_F(ViewTest, FindLinkReadsLineN) {
  // A URL line's bytes with the line end fill a link line; one more does not fit.
  std::string longest = "http //example.test/" + std::string(kUrlLineSize - 1 - 20, 'x');
  std::string longLine = "http //example.test/" + std::string(kUrlLineSize - 20, 'x') + "\n";
  std::string longestFound = "http:" + longest.substr(5);
  htmlWithLinks("http //example.test/zero\n"
                "ftp //example.test/a b c \t\r\n" +
                longLine +
                "http //example.test/three\n"
                "no-space-at-all\n" +
                longest + "\n"
                "http //example.test/no-final-lf");
  const LinkCase cases[] = {
      {"line 0 is link 0", 0, "http://example.test/zero"},
      {"only the first space changes; trailing blanks go", 1, "ftp://example.test/a b c"},
      {"a line over a URL line", 2, nullptr},
      {"after the long line", 3, "http://example.test/three"},
      {"a line without a space stays as it is", 4, "no-space-at-all"},
      {"the longest URL a line holds", 5, longestFound.c_str()},
      {"a last line without LF", 6, nullptr},
      {"past the last line", 7, nullptr},
      {"negative", -1, nullptr},
      {"found again after a miss", 0, "http://example.test/zero"},
  };
  for (const LinkCase& t : cases) {
    SCOPED_TRACE(t.what);
    const char* got = findLink(view, t.n);
    if (t.found) {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, t.found);
    } else {
      EXPECT_EQ(got, nullptr);
    }
  }
}

TEST_F(ViewTest, FindLinkNeedsTheViewOnDisplay) {
  htmlWithLinks("http //example.test/zero\n");
  suspendDisplay();  // the hidden view closed its link stream
  EXPECT_EQ(findLink(view, 0), nullptr);
  resumeDisplay();
  EXPECT_STREQ(findLink(view, 0), "http://example.test/zero");
}

TEST_F(ViewTest, HiddenViewHoldsNoText) {
  htmlWithLinks("http //example.test/zero\n");
  EXPECT_NE(textBuffer().block, nullptr);
  suspendDisplay();
  EXPECT_EQ(textBuffer().block, nullptr);
  EXPECT_EQ(view->flags & kViewShown, 0);
  resumeDisplay();
  EXPECT_NE(textBuffer().block, nullptr);
}

}  // namespace
