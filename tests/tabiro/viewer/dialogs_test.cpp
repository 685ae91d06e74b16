// The core's dialogs as the user meets them: the rows each one draws
// from the data it is handed, cut to the screen, and the answer it
// returns for the keys typed.
#include "tabiro/viewer/dialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/viewer/viewer_screen_helper.h"

namespace {

// What each row was last given after a move to its start and an erase,
// as the dialogs draw them, read back from the console output (UTF-8 in
// the tests' spelling, so compared through sjis()).
std::map<int, std::string> rowsDrawn() {
  std::map<int, std::string> rows;
  const std::string& out = consoleOutput();
  for (size_t at = 0; (at = out.find("\x1b[", at)) != std::string::npos;) {
    size_t h = out.find(";1H\x1b[0K", at);
    size_t digits = out.find_first_not_of("0123456789", at + 2);
    if (h == std::string::npos || digits != h) {
      at += 2;
      continue;
    }
    size_t text = h + 7, end = out.find('\x1b', text);
    rows[std::stoi(out.substr(at + 2, h - at - 2)) - 1] = out.substr(text, end - text);
    at = text;
  }
  return rows;
}

class DialogsTest : public ViewerScreenTest {
 protected:
  // Keys typed: RETURN for "\r", ESC for "\x1b", else the character.
  static void type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      if (*k == '\r') {
        key("RETURN", '\r');
      } else if (*k == '\x1b') {
        key("ESC", 0x1B);
      } else {
        const char one[] = {*k, '\0'};
        scriptText(one);
      }
    }
  }
};

TEST_F(DialogsTest, TrustRowsStandAboveTheQuestionCutToTheScreen) {
  // A reason of 100 columns breaks at its last blank before column 79.
  std::string reason = std::string(60, 'r') + " " + std::string(39, 's');
  std::string longLine = "Subject: CN = " + std::string(100, 'n');
  const char* pin = "sha256//iau2XkjUOrkxbL4mMcPXxS/N2TOt+phka0nIQetMbTc=";
  TrustQuestion q{reason.c_str(), {"Issuer: CN = test CA", longLine.c_str()}, 2, pin};
  struct {
    const char* typed;
    bool trusted;
  } answers[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}};
  suspendDisplay();  // between pages, as a fetch asks it
  for (const auto& a : answers) {
    SCOPED_TRACE(a.typed);
    clearOutputs();
    type(a.typed);
    EXPECT_EQ(askTrust(q), a.trusted);
    std::map<int, std::string> rows = rowsDrawn();
    // Five rows, the last just above the question on the bottom row.
    int first = kScreenRows - 1 - 5;
    EXPECT_EQ(rows[first], std::string(60, 'r'));
    EXPECT_EQ(rows[first + 1], std::string(39, 's'));
    EXPECT_EQ(rows[first + 2], "Issuer: CN = test CA");
    EXPECT_EQ(rows[first + 3], longLine.substr(0, 79));
    EXPECT_EQ(rows[first + 4], std::string("Pinned-Key: ") + pin);
    EXPECT_NE(consoleOutput().find(sjis("この証明書を今回だけ信用しますか? (y/N)")), std::string::npos);
    EXPECT_EQ(row(first), "");  // the screen is clean again
  }
  resumeDisplay();
}

// More rows than fit: the reason and the first lines stay, the key goes.
TEST_F(DialogsTest, TrustRowsStopAtTheirBound) {
  TrustQuestion q{"short reason", {}, kTrustRowsMax, "sha256//key"};
  std::string lines[kTrustRowsMax];
  for (int i = 0; i < kTrustRowsMax; ++i) q.lines[i] = (lines[i] = "line " + std::to_string(i)).c_str();
  suspendDisplay();
  scriptText("n");
  askTrust(q);
  std::string out = consoleOutput();
  EXPECT_NE(out.find("line 6"), std::string::npos);
  EXPECT_EQ(out.find("line 7"), std::string::npos);
  EXPECT_EQ(out.find("Pinned-Key"), std::string::npos);
  resumeDisplay();
}

TEST_F(DialogsTest, ListShowsMarksAndCutLabelsAndGivesTheNumber) {
  std::string wide = sjis("選") + std::string(100, 'w');
  ListRow rows[] = {{"one", false}, {"two", true}, {wide.c_str(), false}};
  struct {
    const char* typed;
    int number;
  } cases[] = {{"1\r", 1}, {"7\r", 7}, {"\r", -1}, {"x\r", -1}, {"-1\r", -1}, {"2\x1b", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    clearOutputs();
    type(c.typed);
    EXPECT_EQ(chooseFromList(rows, 3, sjis("番号>").c_str()), c.number);
    std::map<int, std::string> drawn = rowsDrawn();
    EXPECT_EQ(drawn[kScreenRows - 4], " [0] one");
    EXPECT_EQ(drawn[kScreenRows - 3], "*[1] two");
    // The label takes the row less eight columns, its double-byte first
    // character whole.
    EXPECT_EQ(drawn[kScreenRows - 2], " [2] " + sjis("選") + std::string(69, 'w'));
  }
}

// A list longer than the screen shows the entries the rows above the
// prompt hold.
TEST_F(DialogsTest, ListShowsWhatTheScreenHolds) {
  std::string labels[20];
  ListRow rows[20];
  for (int i = 0; i < 20; ++i) rows[i] = {(labels[i] = "entry " + std::to_string(i)).c_str(), false};
  type("\r");
  chooseFromList(rows, 20, ">");
  std::map<int, std::string> drawn = rowsDrawn();
  EXPECT_EQ(drawn[0], " [0] entry 0");
  EXPECT_EQ(drawn[kScreenRows - 2], " [" + std::to_string(kScreenRows - 2) + "] entry " +
                                        std::to_string(kScreenRows - 2));
  EXPECT_EQ(consoleOutput().find("entry " + std::to_string(kScreenRows - 1)), std::string::npos);
}

// Sixty options on a screen of seven rows above the prompt: ROLLUP turns
// a page on, the last page ends at the last option, ROLLDOWN turns back,
// and the number typed so far stays through every turn.
// The text written, control sequences taken out.
std::string withoutSequences(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      text += out[i];
      continue;
    }
    i = out.find_first_of("ABCDHJKm", i + 1);
    if (i == std::string::npos) break;
  }
  return text;
}

class LongListTest : public DialogsTest {
 protected:
  static constexpr int kCount = 60;
  static constexpr int kShown = kScreenRows - 1;
  std::string labels[kCount];
  ListRow rows[kCount];
  void SetUp() override {
    DialogsTest::SetUp();
    for (int i = 0; i < kCount; ++i) rows[i] = {(labels[i] = "option " + std::to_string(i)).c_str(), false};
  }
  static std::string entry(int n) { return " [" + std::to_string(n) + "] option " + std::to_string(n); }
  // The rows above the prompt show entries first to first + kShown - 1.
  static void expectPage(int first) {
    for (int i = 0; i < kShown; ++i) EXPECT_EQ(row(i), entry(first + i)) << "row " << i;
  }
};

TEST_F(LongListTest, PagingKeysTurnToTheLastOptionAndBack) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // key names, before the number
    int first;                      // the first entry on the screen at the end
    std::string prompt;             // the bottom row while the number is typed
  } cases[] = {
      {"opens at the top", {}, 0, "0-6/60 ROLLUP/ROLLDOWN >"},
      {"a page on", {"ROLLUP"}, 7, "7-13/60 ROLLUP/ROLLDOWN >"},
      {"on to the end, which ends at the last option",
       {"ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP"},
       53, "53-59/60 ROLLUP/ROLLDOWN >"},
      {"past the end stays there", std::vector<const char*>(12, "ROLLUP"), 53, "53-59/60 ROLLUP/ROLLDOWN >"},
      {"back from the end", {"ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLUP", "ROLLDOWN"},
       46, "46-52/60 ROLLUP/ROLLDOWN >"},
      {"back from the top stays there", {"ROLLDOWN", "ROLLDOWN"}, 0, "0-6/60 ROLLUP/ROLLDOWN >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    type("5");  // typed before the turns: it stays
    for (const char* k : c.keys) key(k);
    type("9\r");
    EXPECT_EQ(chooseFromList(rows, kCount, ">"), 59);
    expectPage(c.first);
    // The prompt of the last turn, the digit typed before it shown again,
    // then the one typed after it.
    const std::string& out = consoleOutput();
    size_t last = out.rfind("/60 ");
    ASSERT_NE(last, std::string::npos);
    last = out.rfind("\x1b[0K", last);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(withoutSequences(out.substr(last)), c.prompt + "59");
  }
  // ESC after turns leaves the list with nothing chosen.
  clearOutputs();
  type("5");
  key("ROLLUP");
  key("ESC", 0x1B);
  EXPECT_EQ(chooseFromList(rows, kCount, ">"), -1);
}

TEST_F(LongListTest, OpensAtThePageOfTheChosenEntry) {
  struct Case {
    int marked;  // -1: none
    int first;
  } cases[] = {{-1, 0}, {3, 0}, {7, 7}, {30, 28}, {52, 49}, {59, 53}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    for (ListRow& r : rows) r.marked = false;
    if (c.marked >= 0) rows[c.marked].marked = true;
    clearOutputs();
    type("\r");
    chooseFromList(rows, kCount, ">");
    for (int i = 0; i < kShown; ++i) {
      std::string want = c.first + i == c.marked ? "*" : " ";
      want += entry(c.first + i).substr(1);
      EXPECT_EQ(row(i), want) << "row " << i;
    }
  }
}

TEST_F(DialogsTest, LoginAsksNameThenHiddenPassword) {
  struct {
    const char* what;
    bool refused;
    const char* typed;
    bool given;
    const char* user;
    const char* password;
  } cases[] = {
      {"both given", false, "taro\rsecret\r", true, "taro", "secret"},
      {"ESC on the name", false, "ta\x1b", false, "", ""},
      {"an empty name", false, "\r", false, "", ""},
      {"ESC on the password", true, "taro\rse\x1b", false, "taro", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearOutputs();
    type(c.typed);
    LoginAnswer a;
    EXPECT_EQ(askUserAndPassword(LoginQuestion{"h.test:8080", "Club\x1b[2J", c.refused}, &a), c.given);
    if (c.given) {
      EXPECT_STREQ(a.user, c.user);
      EXPECT_STREQ(a.password, c.password);
    }
    // The realm, control bytes spelled, takes what the row leaves: after
    // the refusal one column less than it needs.
    std::string prompt = sjis(c.refused ? "ログインできませんでした。h.test:8080「Club%1B[2」のユーザー名>"
                                        : "h.test:8080「Club%1B[2J」のユーザー名>");
    EXPECT_NE(consoleOutput().find(prompt), std::string::npos);
    EXPECT_EQ(consoleOutput().find("secret"), std::string::npos);  // the password is never shown
    EXPECT_EQ(row(kScreenRows - 1), "");
  }
}

// The host comes first and whole; one too long for the row keeps its
// end, which names the domain it belongs to.
TEST_F(DialogsTest, LoginPromptNamesTheHost) {
  std::string longHost = std::string(40, 'a') + ".evil.example.test";
  struct {
    std::string host;
    const char* realm;
    std::string prompt;
  } cases[] = {
      {"h.test", "", "h.test のユーザー名>"},
      {longHost, "", "…" + longHost.substr(longHost.size() - 47) + " のユーザー名>"},
      // A host that takes the row leaves the realm no room.
      {longHost, "R", "…" + longHost.substr(longHost.size() - 44) + "「」のユーザー名>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    clearOutputs();
    type("\x1b");
    LoginAnswer a;
    EXPECT_FALSE(askUserAndPassword(LoginQuestion{c.host.c_str(), c.realm, false}, &a));
    EXPECT_NE(consoleOutput().find(sjis(c.prompt)), std::string::npos) << consoleOutput();
  }
}

}  // namespace
