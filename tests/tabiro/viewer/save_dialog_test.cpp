#include "tabiro/viewer/save_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/memory.h"
#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/core/document.h"
#include "tabiro/core/fixed_pages.h"
#include "tabiro/core/view_seam.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

TEST(FormatChoice, DecimalAtTheStartWithinTheEntries) {
  struct {
    const char* answer;
    int choice;
  } cases[] = {{"1", 1}, {"  1", 1}, {"+1", 1}, {"1x", 1}, {"0", 0}, {"-1", 0},
               {"5", 0}, {"", 0},    {"x", 0},  {"99999999999999999999", 0}};
  for (const auto& t : cases) EXPECT_EQ(formatChoice(t.answer, 2), t.choice) << t.answer;
}

TEST(DefaultFileName, LastPathSegment) {
  struct {
    std::string url;
    std::string name;
  } cases[] = {
      {"http://example.test/dir/page.htm?x=1", "page.htm"},
      {"http://example.test/a.htm#part", "a.htm"},
      {"http://example.test/dir/", ""},
      {"http://example.test", ""},
      {"file:///home/u/notes.txt", "notes.txt"},
      {"http://example.test/a\x1b[2Jb\x7F.htm", "a%1B[2Jb%7F.htm"},
      {"http://example.test/" + std::string(100, 'n'), std::string(78, 'n')},
  };
  for (const auto& t : cases) {
    Document doc = {};
    doc.url = const_cast<char*>(t.url.c_str());
    char name[kPathField];
    defaultFileName(&doc, name, sizeof name);
    EXPECT_EQ(name, t.name) << t.url;
  }
}

const char kRendering[] = "the text rendering\n";
const char kBody[] = "<p>the html file</p>\n";

// Documents whose URL ends in '/' offer no default name, so each test
// types a path inside its scratch directory.
class SaveDialogTest : public ViewerScreenTest {
 protected:
  Screen* html() {
    return screenWith(makeDoc(kHtmlDocument, "http://example.test/dir/", kBody, kRendering));
  }
  void answer(const std::string& line) {
    scriptText(line.c_str());
    key("RETURN", '\r');
  }
  std::string out() { return dir.at("saved"); }
  // The console output as the viewer wrote it: the standard stream turns
  // each "\n" into CR LF on the way.
  static std::string printed() {
    std::string text = consoleOutput();
    for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }
};

struct FormatCase {
  const char* answer;
  const char* saved;
};

TEST_F(SaveDialogTest, HtmlAsksForTheFormat) {
  const FormatCase cases[] = {{"1", kRendering}, {"5", kBody}, {"", kBody}, {"0", kBody}};
  Screen* s = html();
  for (const FormatCase& t : cases) {
    SCOPED_TRACE(t.answer);
    remove(out().c_str());
    clearOutputs();
    answer(t.answer);
    answer(out());
    saveDialog(s);
    EXPECT_EQ(dir.read("saved"), t.saved);
    std::string list =
        sjis("[SAVE]\r\n[0] HTMLファイル (デフォルト)\r\n[1] テキストファイル\r\nファイル形式>");
    EXPECT_NE(printed().find(list), std::string::npos);
    EXPECT_NE(printed().find(sjis("ファイル名>")), std::string::npos);
  }
}

TEST_F(SaveDialogTest, TextHasNoFormatQuestion) {
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test/dir/", "plain\n"));
  answer(out());
  clearOutputs();
  saveDialog(s);
  EXPECT_EQ(dir.read("saved"), "plain\n");
  EXPECT_NE(printed().find(sjis("[SAVE]\r\nファイル名>")), std::string::npos);
}

// A page a fetch limit cut says so before anything is saved, and what is
// saved is the part that came.
TEST_F(SaveDialogTest, CutPageSaysItIsCut) {
  Document* doc = makeDoc(kTextDocument, "http://example.test/dir/", "the first part\n");
  doc->bodyCut = true;
  Screen* s = screenWith(doc);
  answer(out());
  clearOutputs();
  saveDialog(s);
  EXPECT_EQ(dir.read("saved"), "the first part\n");
  EXPECT_NE(printed().find(sjis("[SAVE]\r\nこのページは取得の上限で途中までです。保存されるのは受け取った部分です。\r\nファイル名>")),
            std::string::npos)
      << printed();
}

TEST_F(SaveDialogTest, EmptyNameSavesNothing) {
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test/dir/", "plain\n"));
  answer("");
  saveDialog(s);
  EXPECT_EQ(system(("test -z \"$(ls " + dir.path + " | grep -v '^comspec.sh$' | grep -v '^body')\"").c_str()), 0);
}

TEST_F(SaveDialogTest, EscOnEitherQuestionSavesNothing) {
  Screen* s = html();
  struct {
    const char* what;
    bool formatAnswered;
  } cases[] = {{"ESC on the format", false}, {"ESC on the name", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.formatAnswered) answer("1");
    scriptText(out().c_str());  // a name typed, then left
    key("ESC", 0x1B);
    clearOutputs();
    saveDialog(s);
    EXPECT_EQ(access(out().c_str(), F_OK), -1);
    EXPECT_EQ(printed().find(sjis("ファイル名>")) != std::string::npos, c.formatAnswered);
    EXPECT_EQ(scriptKeysLeft(), 0u);
    EXPECT_EQ(row(0), "the text rendering");  // the page is back
  }
}

TEST_F(SaveDialogTest, MessagesCannotBeSaved) {
  Screen* s = openScreen();
  s->document = messageDocument(kMessageFileNotFound);
  s->view = createView(s->document);
  setViewScreen(s->view, s);
  pushView(s->view);
  answer("");
  clearOutputs();
  saveDialog(s);
  EXPECT_NE(printed().find(sjis("このデータは保存できません。RETURNキーを押してください。")),
            std::string::npos);
  EXPECT_EQ(printed().find("[SAVE]"), std::string::npos);
  EXPECT_EQ(scriptKeysLeft(), 0u);  // one line was read
}

TEST_F(SaveDialogTest, SaveTextTakesTheTextForm) {
  Screen* s = html();
  answer(out());
  clearOutputs();
  saveTextDialog(s);
  EXPECT_EQ(dir.read("saved"), kRendering);
  EXPECT_EQ(printed().find(sjis("ファイル形式>")), std::string::npos);
}

TEST_F(SaveDialogTest, SaveSrcComesBackToTheSameRow) {
  Screen* s = screenWith(makeDoc(kHtmlDocument, "http://example.test/dir/", kBody, numberedLines(30)));
  key("DOWN");
  key("DOWN");
  key("S", 's');  // SaveSrc, through the core
  answer("");
  answer("");
  deliverQueued();
  EXPECT_EQ(row(0), "line 03");
  EXPECT_EQ(row(7), "line 10");
  EXPECT_EQ(s->view, currentView());
}

}  // namespace
