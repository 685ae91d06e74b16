// What the views hand to the core, seen by a handler of the test's own in
// place of the core's: keys they do not use, the menu's save, and a
// followed link with its fragment, its page as referrer and SHIFT's new
// screen.
#include "tabiro/viewer/view_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "tabiro/console/key_event.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_state.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

struct Seen {
  Screen* screen;
  ViewRequestKind kind;
  uint16_t ch;
  std::string url, referrer;
  bool newScreen;
};

std::vector<Seen> gSeen;

void record(Screen* screen, const ViewRequest& r) {
  gSeen.push_back(Seen{screen, r.kind, r.event ? r.event->ch : uint16_t(0), r.url ? r.url : "",
                       r.referrer ? r.referrer : "", r.newScreen});
}

class ViewRequestsTest : public ViewerScreenTest {
 protected:
  void SetUp() override {
    ViewerScreenTest::SetUp();
    gSeen.clear();
    registerRequestHandler(&state.browser.viewer, record);
  }
};

TEST_F(ViewRequestsTest, KeysAViewDoesNotUseGoToTheCore) {
  Screen* s = openScreen();
  s->document = messageDocument(kMessageFileNotFound);
  s->view = makeView(s->document);
  setViewScreen(s->view, s);
  pushView(s->view);
  scriptText("q");
  deliverQueued();
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].screen, s);
  EXPECT_EQ(gSeen[0].kind, ViewRequestKind::kKey);
  EXPECT_EQ(gSeen[0].ch, 'q');
}

TEST_F(ViewRequestsTest, MenuZeroAsksForTheSave) {
  Screen* s = screenWith(makeDoc(kOtherDocument, "http://example.test/a.bin", "data"));
  scriptText("0");
  deliverQueued();
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].screen, s);
  EXPECT_EQ(gSeen[0].kind, ViewRequestKind::kSave);
}

TEST_F(ViewRequestsTest, FollowedLinkCarriesItsFragmentAndPage) {
  Document* doc = makeDoc(kHtmlDocument, "http://example.test/p.htm", "<p>", numberedLines(20),
                          "http //example.test/a.htm\nhttp //example.test/b.htm\n");
  snprintf(doc->fragmentListPath, kPathField, "%s", dir.write("frag", "part\n\n").c_str());
  Screen* s = screenWith(doc);
  struct {
    const char* number;
    uint8_t shift;  // on the RETURN that follows
    const char* url;
    bool newScreen;
  } cases[] = {
      {"0", 0, "http://example.test/a.htm#part", false},
      {"1", 0x01, "http://example.test/b.htm", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    gSeen.clear();
    scriptText(c.number);
    key("RETURN", '\r');
    key("RETURN", '\r', c.shift);
    deliverQueued();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].screen, s);
    EXPECT_EQ(gSeen[0].kind, ViewRequestKind::kFollow);
    EXPECT_EQ(gSeen[0].url, c.url);
    EXPECT_EQ(gSeen[0].referrer, "http://example.test/p.htm");
    EXPECT_EQ(gSeen[0].newScreen, c.newScreen);
  }
}

}  // namespace
