#include "tabiro/viewer/save_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/memory.h"
#include "support/env_var.h"
#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/key_event.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/session/save_commands.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

// With two entries the answers 0 and 1 are in range. Blanks or a plus sign before the number and
// letters after it do not matter, while "5", "-1", a text without digits and a number too large
// for an int come out as 0, the default entry.
TEST(FormatChoice, DecimalAtTheStartWithinTheEntries) {
  struct {
    const char* answer;
    int choice;
  } cases[] = {{"1", 1}, {"  1", 1}, {"+1", 1}, {"1x", 1}, {"0", 0}, {"-1", 0},
               {"5", 0}, {"", 0},    {"x", 0},  {"99999999999999999999", 0}};
  for (const auto& t : cases) EXPECT_EQ(formatChoice(t.answer, 2), t.choice) << t.answer;
}

// The two forms of the page differ, so the content of the saved file tells which one was taken.
const char kRendering[] = "the text rendering\n";
const char kBody[] = "<p>the html file</p>\n";

// Documents whose URL has no path offer no default name, so each test
// types a path inside its scratch directory.
class SaveDialogTest : public ViewerScreenTest {
 protected:
  Screen* html() {
    return screenWith(makeDoc(kHtmlDocument, "http://example.test", kBody, kRendering));
  }
  // Queues one answered line. Nothing is delivered here; the keys wait until the dialog reads
  // them, so call this before the dialog and in the order of its questions.
  void answer(const std::string& line) {
    scriptText(line.c_str());
    key("RETURN", '\r');
  }
  std::string out() { return dir.at("saved"); }
  // The console output as the viewer wrote it: the standard stream turns
  // each "\n" into CR LF on the way.
  static std::string printed() {
    std::string text = consoleOutput();
    // Takes one CR out of each CR CR LF, so that the tests can look for plain CR LF. The text gets
    // shorter with each round, which ends the loop.
    for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }
};

struct FormatCase {
  const char* answer;
  const char* saved;
};

TEST_F(SaveDialogTest, HtmlAsksForTheFormat) {
  // Only "1" picks the text form. "5" is beyond the list, and like an empty answer or "0" it gives
  // entry 0, the HTML file.
  const FormatCase cases[] = {{"1", kRendering}, {"5", kBody}, {"", kBody}, {"0", kBody}};
  Screen* s = html();
  for (const FormatCase& t : cases) {
    SCOPED_TRACE(t.answer);
    // The file of the round before must go, or the dialog would ask whether to overwrite it and
    // find no answer queued.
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

// A text read unpacked (changelog.gz): the bytes as they came first, under
// their own name, then the text, offered without ".gz".
TEST_F(SaveDialogTest, APackedTextOffersItsBytesThenItsText) {
  const std::string packed("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x2b\xc8\x49\xcc\xcc\xe3"
                           "\x02\x00\xd0\xf9\x15\x39\x06\x00\x00\x00", 26);  // "plain\n", gzip -n
  setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji");
  std::string body = dir.write("packed", packed);
  Document* doc = readResponse("http://example.test/doc/changelog.gz", body.c_str(), nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->kind, kTextDocument);
  Screen* s = screenWith(doc);
  const struct {
    const char* format;
    const char* offered;
    std::string saved;
  } cases[] = {{"0", "changelog.gz", packed}, {"1", "changelog", "plain\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    remove(out().c_str());
    clearOutputs();
    answer(c.format);
    key("CLR", 0, kShiftBit);  // the offered name goes
    answer(out());
    saveDialog(s);
    EXPECT_EQ(dir.read("saved"), c.saved);
    std::string list = sjis("[0] 圧縮ファイル (受け取ったまま) (デフォルト)\r\n[1] テキストファイル\r\nファイル形式>");
    EXPECT_NE(printed().find(list), std::string::npos) << printed();
    // The name the field starts with, drawn after the prompt and a move.
    size_t prompt = printed().find(sjis("ファイル名>"));
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_NE(printed().find("H" + std::string(c.offered) + "\x1b[", prompt), std::string::npos) << printed();
  }
}

TEST_F(SaveDialogTest, TextHasNoFormatQuestion) {
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test", "plain\n"));
  answer(out());
  clearOutputs();
  saveDialog(s);
  EXPECT_EQ(dir.read("saved"), "plain\n");
  EXPECT_NE(printed().find(sjis("[SAVE]\r\nファイル名>")), std::string::npos);
}

// A page a fetch limit cut says so before anything is saved, and what is
// saved is the part that came.
TEST_F(SaveDialogTest, CutPageSaysItIsCut) {
  Document* doc = makeDoc(kTextDocument, "http://example.test", "the first part\n");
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

// Names the host takes as they are typed: "~/" is home, a long name is
// whole, a Shift_JIS name reaches the file system in the locale's UTF-8.
TEST_F(SaveDialogTest, NamesAsTheHostTakesThem) {
  // "~/" is resolved through HOME, so pointing it at the scratch directory keeps the test's file
  // in there. The UTF-8 locale is what the Shift_JIS name is converted to.
  EnvVar home("HOME", dir.path.c_str());
  EnvVar locale("LC_ALL", "C.UTF-8");
  struct {
    std::string typed;
    std::string file;  // under dir
  } cases[] = {
      {"~/home.txt", "home.txt"},
      {dir.at(std::string(150, 'x') + ".html"), std::string(150, 'x') + ".html"},
      {dir.at(sjis("保存.txt")), "保存.txt"},
  };
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test", "plain\n"));
  for (const auto& t : cases) {
    SCOPED_TRACE(t.file);
    answer(t.typed);
    saveDialog(s);
    EXPECT_EQ(dir.read(t.file), "plain\n");
    // A key left over would mean the dialog asked fewer questions than expected, and it would also
    // answer the next round's first question.
    EXPECT_EQ(scriptKeysLeft(), 0u);
  }
}

// A save that does not happen says why and waits for RETURN; nothing is
// left where it failed.
TEST_F(SaveDialogTest, FailureIsToldWithItsReason) {
  struct {
    std::string typed;
    const char* reason;
  } cases[] = {
      {dir.at("no/such/saved"), "ファイルまたはディレクトリがありません"},
      {dir.path, "ディレクトリです"},
      {"~/x", "ファイルまたはディレクトリがありません"},  // no HOME
  };
  EnvVar home("HOME", nullptr);
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test", "plain\n"));
  for (const auto& t : cases) {
    SCOPED_TRACE(t.typed);
    answer(t.typed);
    // The empty line is the RETURN that the failure message waits for.
    answer("");
    clearOutputs();
    saveDialog(s);
    EXPECT_NE(printed().find(sjis(std::string("保存できませんでした: ") + t.reason +
                                  "\r\nRETURNキーを押してください。")),
              std::string::npos)
        << printed();
    EXPECT_EQ(scriptKeysLeft(), 0u);
  }
  // The missing directory of the first case must not have been created on the way.
  EXPECT_FALSE(dir.exists("no"));
}

// Nothing but a "y" ended with RETURN replaces the file. RETURN alone counts as no, and ESC drops
// a "y" already typed.
TEST_F(SaveDialogTest, ExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  struct {
    const char* answer;
    const char* kept;
    bool esc;  // the answer typed, then ESC instead of RETURN
  } cases[] = {{"n", "old", false}, {"", "old", false}, {"N", "old", false},
               {"y", "plain\n", false}, {"y", "old", true}};
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test", "plain\n"));
  for (const auto& t : cases) {
    SCOPED_TRACE(t.answer);
    // Written anew for each case, because a "y" round leaves the new text behind.
    dir.write("saved", "old");
    answer(out());
    if (t.esc) {
      scriptText(t.answer);
      key("ESC", 0x1B);
    } else {
      answer(t.answer);
    }
    clearOutputs();
    saveDialog(s);
    EXPECT_EQ(dir.read("saved"), t.kept);
    EXPECT_NE(printed().find(out() + sjis(" は既にあります。\r\n上書きしますか? (Y/N)>")),
              std::string::npos);
    EXPECT_EQ(scriptKeysLeft(), 0u);
  }
}

TEST_F(SaveDialogTest, EmptyNameSavesNothing) {
  Screen* s = screenWith(makeDoc(kTextDocument, "http://example.test", "plain\n"));
  answer("");
  saveDialog(s);
  // The listing passes over comspec.sh and names starting with "body"; anything else in the
  // directory makes test -z fail.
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
    // Without this answer the path below is typed at the format question, and ESC there must end
    // the dialog before the name is asked for.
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
  s->view = makeView(s->document);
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
  // One answer is enough: the format is settled by the command, so the first line read is the file
  // name.
  answer(out());
  clearOutputs();
  saveTextDialog(s);
  EXPECT_EQ(dir.read("saved"), kRendering);
  EXPECT_EQ(printed().find(sjis("ファイル形式>")), std::string::npos);
}

TEST_F(SaveDialogTest, SaveSrcComesBackToTheSameRow) {
  Screen* s = screenWith(makeDoc(kHtmlDocument, "http://example.test", kBody, numberedLines(30)));
  key("DOWN");
  key("DOWN");
  key("S", 's');  // SaveSrc, through the core
  answer("");
  answer("");
  deliverQueued();
  EXPECT_EQ(row(0), "line 03");
  EXPECT_EQ(row(6), "line 09");
  EXPECT_EQ(row(7), "行 3-9/30 (30%)");
  EXPECT_EQ(s->view, currentView());
}

}  // namespace
