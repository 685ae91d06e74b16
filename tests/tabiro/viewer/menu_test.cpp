#include "tabiro/viewer/menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

void setString(MediaType* type, int slot, const std::string& text) {
  free(type->strings[slot]);
  type->strings[slot] = strdup(text.c_str());
}

// Slots 1, 3, 5 and 6 labelled; 5 has only a second command, 6 a line
// longer than the old command processor took (the host's takes it whole).
class MenuTest : public ViewerScreenTest {
 protected:
  MenuTest() { machineRows = 12; }
  void SetUp() override {
    ViewerScreenTest::SetUp();
    MediaType* type = mediaTypeList();
    setString(type, 1, "Data");
    setString(type, 10, "One");
    setString(type, 12, "echo one > " + dir.at("m1"));
    setString(type, 30, "Three");
    setString(type, 32, "cat %F > " + dir.at("m3"));
    setString(type, 33, "echo second >> " + dir.at("m3"));
    setString(type, 50, "Five");
    setString(type, 53, "echo five > " + dir.at("m5"));
    setString(type, 60, "Six");
    setString(type, 62, "echo six > " + dir.at("m6") + " #" + std::string(120, 'x'));
    screen = screenWith(makeDoc(kOtherDocument, "http://example.test/data.bin", "payload\n"));
  }
  Screen* screen = nullptr;
};

TEST_F(MenuTest, ShowsLabelledSlotsWithGaps) {
  EXPECT_EQ(row(0), "http://example.test/data.bin");
  EXPECT_EQ(row(1), "Data");
  EXPECT_EQ(row(2), "[0] ディスクに保存");
  EXPECT_EQ(row(3), "[1] One");
  EXPECT_EQ(row(4), "[3] Three");
  EXPECT_EQ(row(5), "[5] Five");
  EXPECT_EQ(row(6), "[6] Six");
  EXPECT_EQ(row(7), "番号を選択して下さい。他のキー(履歴・移動関連など)も使えます。");
}

struct ViewerCase {
  const char* what;
  const char* typed;
  const char* file;     // marker file to look at
  std::string content;  // "" when it must not exist
  bool redrawn;
};

TEST_F(MenuTest, ViewerKeys) {
  const ViewerCase cases[] = {
      {"first command", "1", "m1", "one\n", true},
      {"both commands in order, %F expanded", "3", "m3", "payload\nsecond\n", true},
      {"a second command alone runs nothing", "5", "m5", "", true},
      {"a line over 123 characters runs whole", "6", "m6", "six\n", true},
      {"an unlabelled slot only redraws", "2", "m2", "", true},
      {"keys 7 to 9 do nothing", "7", "m7", "", false},
  };
  for (const ViewerCase& t : cases) {
    SCOPED_TRACE(t.what);
    clearOutputs();
    scriptText(t.typed);
    deliverQueued();
    EXPECT_EQ(dir.read(t.file), t.content);
    EXPECT_EQ(consoleOutput().rfind("\x1b[2J", 0) == 0, t.redrawn);
    EXPECT_EQ(row(3), "[1] One");
  }
}

// A viewer that fails keeps its words on the screen until a key; one that
// succeeds is followed by the menu at once.
TEST_F(MenuTest, FailedViewerWaitsForAKey) {
  setString(mediaTypeList(), 12, "echo cannot show >&2; exit 3");
  scriptText("1x");
  clearOutputs();
  deliverQueued();
  std::string told = sjis("コマンドが終了コード 3 で終わりました。何かキーを押してください。");
  size_t at = consoleOutput().find(told);
  EXPECT_NE(at, std::string::npos);
  EXPECT_NE(consoleOutput().find("\x1b[2J", at), std::string::npos);  // the menu after the key
  EXPECT_EQ(scriptKeysLeft(), 0u);
  EXPECT_EQ(row(3), "[1] One");
}

TEST_F(MenuTest, OtherKeysGoToTheCore) {
  key("C", 'c');  // bound to CloseScreen
  deliverQueued();
  EXPECT_EQ(screenCount(), 0);
}

class ChildMenuTest : public ViewerScreenTest {};

TEST_F(ChildMenuTest, ReturnMessageComesWithTheParentsShow) {
  setString(findMediaType("text/html"), 20, "Two");  // a label without commands
  screenWith(makeDoc(kHtmlDocument, "http://example.test/p.htm", "<p>", numberedLines(20)));
  const std::string message = sjis("この表示へ切り替えたキー(デフォルトは[X])でHTML表示に戻ります。");
  clearOutputs();
  key("X", 'x');
  deliverQueued();
  EXPECT_NE(consoleOutput().find(message), std::string::npos);
  EXPECT_EQ(row(3), "[2] Two");
  clearOutputs();
  scriptText("2");
  deliverQueued();
  EXPECT_EQ(consoleOutput().find(message), std::string::npos);  // redrawn by the menu alone
  clearOutputs();
  suspendDisplay();
  resumeDisplay();
  EXPECT_NE(consoleOutput().find(message), std::string::npos);
  EXPECT_EQ(row(0), "http://example.test/p.htm");
}

TEST_F(ChildMenuTest, ClosingTheScreenFreesTheChildMenu) {
  screenWith(makeDoc(kHtmlDocument, "http://example.test/p.htm", "<p>", numberedLines(20)));
  key("X", 'x');
  key("C", 'c');  // to the menu, which hands it to the core
  deliverQueued();
  EXPECT_EQ(screenCount(), 0);
}

}  // namespace
