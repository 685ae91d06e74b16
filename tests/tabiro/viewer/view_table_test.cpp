#include "tabiro/viewer/view_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/scripted_machine.h"
#include "tabiro/console/key_event.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

// The URL of document i: "u" and the number.
std::string urlOf(int i) {
  std::string url = "u";
  url += std::to_string(i);
  return url;
}

// Menu views of documents "u0" to "u15" fill the table; each draws its URL
// on the first row, so the screen tells which one is on display.
class ViewTableTest : public ViewerScreenTest {
 protected:
  void TearDown() override {
    for (int i = 0; i < kViewSlots; ++i) {
      removeView(views[i]);
      destroyView(views[i]);
      releaseDocument(docs[i]);
    }
    ViewerScreenTest::TearDown();
  }
  View* make(int i) {
    if (!docs[i]) docs[i] = makeDoc(kOtherDocument, urlOf(i), "data");
    views[i] = makeView(docs[i]);
    return views[i];
  }
  // Pushes views into slots 0 .. top, then removes all but the given ones.
  void keepOnly(std::initializer_list<int> kept, int top) {
    for (int i = 0; i <= top; ++i) ASSERT_EQ(pushView(make(i)), 0);
    for (int i = 0; i <= top; ++i) {
      if (std::find(kept.begin(), kept.end(), i) != kept.end()) continue;
      removeView(views[i]);
      destroyView(views[i]);
      views[i] = nullptr;
    }
  }
  void makeCurrent(int slot) {
    while (viewTable().current != slot) rotateScreen();
  }
  Document* docs[kViewSlots] = {};
  View* views[kViewSlots] = {};
};

TEST_F(ViewTableTest, RemovingTheCurrentShowsTheHighestSlot) {
  keepOnly({1, 3, 6}, 6);
  makeCurrent(3);
  ASSERT_EQ(row(0), "u3");
  ASSERT_EQ(removeView(views[3]), 0);
  EXPECT_EQ(viewTable().current, 6);
  EXPECT_EQ(row(0), "u6");
}

TEST_F(ViewTableTest, RemovingAnotherChangesNothingOnScreen) {
  keepOnly({1, 3, 6}, 6);
  makeCurrent(3);
  clearOutputs();
  ASSERT_EQ(removeView(views[1]), 0);
  EXPECT_EQ(viewTable().current, 3);
  EXPECT_EQ(consoleOutput(), "");
  EXPECT_EQ(removeView(views[1]), -1);  // no longer in the table
}

TEST_F(ViewTableTest, RemovingTheLastLeavesNoneCurrent) {
  pushView(make(0));
  removeView(views[0]);
  EXPECT_EQ(viewTable().current, -1);
  EXPECT_EQ(currentView(), nullptr);
  KeyEvent event = {1, 0, 0x1C, '\r'};
  deliverKey(&event);  // dropped
}

TEST_F(ViewTableTest, PushTakesTheFirstEmptySlot) {
  keepOnly({4}, 4);
  ASSERT_EQ(pushView(make(0)), 0);
  EXPECT_EQ(viewTable().current, 0);
  EXPECT_EQ(row(0), "u0");
}

TEST_F(ViewTableTest, PushIntoAFullTableFails) {
  for (int i = 0; i < kViewSlots; ++i) ASSERT_EQ(pushView(make(i)), 0);
  View* extra = makeView(docs[0]);
  EXPECT_EQ(pushView(extra), -1);
  EXPECT_EQ(viewTable().current, 15);
  destroyView(extra);
}

TEST_F(ViewTableTest, SuspendAndResumeDoNotNest) {
  pushView(make(0));
  suspendDisplay();
  suspendDisplay();
  EXPECT_EQ(views[0]->flags & kViewShown, 0);
  clearOutputs();
  resumeDisplay();
  EXPECT_NE(views[0]->flags & kViewShown, 0);
  EXPECT_EQ(row(0), "u0");
  clearOutputs();
  resumeDisplay();
  EXPECT_EQ(consoleOutput(), "");
}

TEST_F(ViewTableTest, PushWhileSuspendedShowsOnResume) {
  suspendDisplay();
  pushView(make(2));
  EXPECT_EQ(views[2]->flags & kViewShown, 0);
  resumeDisplay();
  EXPECT_EQ(row(0), "u2");
}

TEST_F(ViewTableTest, RotateGoesDownwardsAndWraps) {
  keepOnly({0, 3, 7}, 7);
  makeCurrent(3);
  int seen[3];
  for (int& s : seen) {
    rotateScreen();
    s = viewTable().current;
    EXPECT_EQ(row(0), urlOf(s));
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 7);
  EXPECT_EQ(seen[2], 3);
}

TEST_F(ViewTableTest, RotateWithOneScreenDoesNothing) {
  // The 5 picks the document; the view itself goes into slot 0 of the empty table.
  pushView(make(5));
  clearOutputs();
  rotateScreen();
  EXPECT_EQ(viewTable().current, 0);
  EXPECT_EQ(consoleOutput(), "");
  removeView(views[5]);
  rotateScreen();  // none current
  EXPECT_EQ(viewTable().current, -1);
}

TEST_F(ViewTableTest, RedrawShowsTheCurrentViewAgain) {
  pushView(make(0));
  clearOutputs();
  redrawDisplay();
  EXPECT_EQ(row(0), "u0");
  EXPECT_NE(consoleOutput(), "");
  suspendDisplay();
  clearOutputs();
  redrawDisplay();  // the console is lent out: nothing
  EXPECT_EQ(consoleOutput(), "");
  resumeDisplay();
}

}  // namespace
