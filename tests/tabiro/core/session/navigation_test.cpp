#include "tabiro/core/session/navigation.h"
#include "tabiro/core/session/core_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/textstream.h"
#include "support/scripted_machine.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/core/session/page_info.h"
#include "support/sjis.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/core/work_area_helper.h"

namespace {

const char* const kBindings[] = {
    "[LEFT] GoPreviousPage", "[RIGHT] GoNextPage", "[R] Reload", "\\[R] ReloadWithoutProxyCache",
    "[G] Jump",              "[H] GoHome",         "[F1] Help",  "[V] ShowBookmark",
    "[A] AddBookmark",       "\\[1] Shell",        "[TAB] RotateScreen",
    "[C] CloseScreen",       "[Q] Quit",           "[S] SaveText",
    "\\[-] PageInfo",        "^[L] Redraw",
};

uint8_t key(const char* name) { return keyNumberForName(name); }

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startScriptedMachine(0x01, 25);
    for (const char* line : kBindings) ASSERT_EQ(addBindingLine(line), 0) << line;
    area.fakeNetgrab();
    area.fakeComspec();
    reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", "page text\n");
  }
  void TearDown() override {
    closeAllScreens();
    stopScriptedMachine();
  }
  void reply(const std::string& head, const std::string& body, const char* status = "0") {
    WorkArea::write(area.root + "/reply.head", head);
    WorkArea::write(area.root + "/reply.body", body);
    WorkArea::write(area.root + "/reply.status", status);
  }
  // The URL the fetch program was last asked for, "" when it was not run
  // since the last look; and the request header lines it was given.
  std::string fetched() {
    std::string order = WorkArea::read(area.root + "/order.seen");
    unlink((area.root + "/order.seen").c_str());
    size_t at = order.find("URI: ");
    return at == std::string::npos ? "" : order.substr(at + 5, order.find('\r', at) - at - 5);
  }
  std::string requestHeaders() {
    std::string seen = WorkArea::read(area.root + "/request.seen");
    unlink((area.root + "/request.seen").c_str());
    return seen;
  }
  void command(Screen* s, const char* keyName, uint16_t shift = 0) {
    KeyEvent e = {1, shift, key(keyName), 0};
    runCoreCommand(s, &e);
  }
  std::string history(const Screen* s) {
    std::string out;
    const HistoryRing* r = s->history;
    for (int i = r->start; i != r->end; i = (i + 1) % kHistorySlots)
      out += std::string(i == r->current ? "*" : "") + r->slots[i] + " ";
    return out;
  }
  int slotOf(const Screen* s) {
    for (int i = 0; i < kScreenSlots; ++i)
      if (screenTable().slots[i] == s) return i;
    return -1;
  }
  WorkArea area;
};

std::string page(int n) { return "http://h/" + std::to_string(n); }

TEST_F(NavigationTest, LoadMakesDocumentViewItemAndHistoryEntry) {
  testing::internal::CaptureStdout();
  Screen* s = openScreenWithUrl("http://h/a", 0);
  textFlush(textStdout());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ngoto http://h/a\n");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(fetched(), "http://h/a");
  ASSERT_NE(s->document, nullptr);
  EXPECT_EQ(s->document->kind, kTextDocument);
  EXPECT_EQ(currentView(), s->view);
  EXPECT_EQ(viewScreen(s->view), s);
  EXPECT_STREQ(s->item->url, "http://h/a");
  EXPECT_EQ(s->item->referrer, nullptr);
  EXPECT_EQ(history(s), "*http://h/a ");
  EXPECT_EQ(screenRow(0), "page text");
}

// A failed fetch still gives a page and a history entry.
TEST_F(NavigationTest, FailedFetchShowsAMessageAndIsRecorded) {
  reply("", "", "2");
  Screen* s = openScreenWithUrl("http://h/gone", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->document, nullptr);
  EXPECT_EQ(s->document->kind, kMessageDocument);
  EXPECT_EQ(history(s), "*http://h/gone ");
  EXPECT_EQ(currentView(), s->view);
}

TEST_F(NavigationTest, SixteenLoadsThenBackFourteenTimes) {
  Screen* s = openScreenWithUrl(page(1).c_str(), 0);
  for (int n = 2; n <= 16; ++n) loadUrl(s, page(n).c_str(), 0);
  fetched();
  for (int n = 15; n >= 2; --n) {  // each page left is kept: no fetch
    command(s, "LEFT");
    EXPECT_EQ(fetched(), "");
    EXPECT_STREQ(s->item->url, page(n).c_str());
  }
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");  // at the oldest: nothing loads
  EXPECT_STREQ(s->item->url, page(2).c_str());
  const std::string second = page(2);
  EXPECT_EQ(history(s).substr(0, 12), "*" + second + " ");  // back loads add nothing
}

TEST_F(NavigationTest, BackTwiceThenALoadCutsTheForwardEntries) {
  Screen* s = openScreenWithUrl("http://h/A", 0);
  loadUrl(s, "http://h/B", 0);
  loadUrl(s, "http://h/C", 0);
  command(s, "LEFT");
  command(s, "LEFT");
  EXPECT_STREQ(s->item->url, "http://h/A");
  // A on display, B and C kept: a body and a response file each.
  EXPECT_EQ(area.workFiles().size(), 6u);
  loadUrl(s, "http://h/D", 0);
  EXPECT_EQ(history(s), "http://h/A *http://h/D ");
  EXPECT_EQ(area.workFiles().size(), 4u);  // the pages cut off went with their entries
  fetched();
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "");
  command(s, "LEFT");
  EXPECT_STREQ(s->item->url, "http://h/A");
  command(s, "RIGHT");
  EXPECT_STREQ(s->item->url, "http://h/D");
  EXPECT_EQ(fetched(), "");
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Back, Forward and Reload come back to the row the page had; a fragment
// of the page on display moves without a fetch and has its own entry; a
// fragment is never fetched.
TEST_F(NavigationTest, ReadingPositionsAndFragments) {
  ASSERT_EQ(addBindingLine("[J] ForthFast"), 0);
  reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", numberedLines(80));
  Screen* s = openScreenWithUrl("http://h/a", 0);
  EXPECT_EQ(fetched(), "http://h/a");
  KeyEvent down = {1, 0, key("J"), 'j'};
  deliverKey(&down);
  std::string left = screenRow(0);
  EXPECT_EQ(left, "line 12");
  loadUrl(s, "http://h/b#part", 0);
  EXPECT_EQ(fetched(), "http://h/b");  // the fragment stays here
  EXPECT_EQ(screenRow(0), "line 0");   // a text page has no anchors
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");  // kept for Back
  EXPECT_EQ(screenRow(0), left);
  command(s, "R");
  EXPECT_EQ(fetched(), "http://h/a");
  EXPECT_EQ(screenRow(0), left);
  loadUrl(s, "http://h/a#x", 0);  // the page on display: no fetch
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(history(s), "http://h/a *http://h/a#x ");
  EXPECT_STREQ(s->item->url, "http://h/a#x");
  command(s, "LEFT");  // back within the page
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), left);
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "line 0");
}

// Back and Forward show the kept pages as they were, with no child run;
// Reload fetches and the fresh page is the one kept after; going back to
// the answer to a POST asks before it is sent again.
TEST_F(NavigationTest, BackAndForwardShowKeptPagesWithoutAFetch) {
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
  reply(text, "page A\n");
  Screen* s = openScreenWithUrl("http://h/a", 0);
  reply(text, "page B\n");
  loadUrl(s, "http://h/b", 0);
  fetched();
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "page A");
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "page B");
  reply(text, "page B again\n");
  command(s, "R");
  EXPECT_EQ(fetched(), "http://h/b");
  EXPECT_EQ(screenRow(0), "page B again");
  command(s, "LEFT");
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "page B again");

  reply(text, "the answer\n");
  char bytes[] = "a=1";
  PostBody body{const_cast<char*>("application/x-www-form-urlencoded"), bytes, 3};
  HistoryItem* posted = makePostItem("http://h/form", nullptr, &body);
  loadItem(s, posted, 0);
  releaseHistoryItem(posted);
  reply(text, "page C\n");
  loadUrl(s, "http://h/c", 0);
  fetched();
  // Going back to it asks first: any key but y sends nothing, and the
  // answer kept from before is shown; y sends it again.
  scriptKey(key("RETURN"), 0x0D, 0);
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "the answer");
  command(s, "RIGHT");
  scriptText("y");
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "http://h/form");
  EXPECT_EQ(screenRow(0), "page C");  // what the server gives now
}

// Back to a form's answer, the request (URL and body) its key: a form
// posted to its own URL shows its answer, never the page of the GET; y
// sends the POST again and shows the new answer, no shows the one kept,
// or with none kept says so, and the next step goes past it; a POST a
// redirect turned into a GET is that GET, asked for no more.
TEST_F(NavigationTest, BackToAFormsAnswer) {
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
  char bytes[] = "pw=1";
  PostBody body{const_cast<char*>("application/x-www-form-urlencoded"), bytes, 4};
  auto post = [&](Screen* s, const char* url) {
    HistoryItem* posted = makePostItem(url, nullptr, &body);
    loadItem(s, posted, 0);
    releaseHistoryItem(posted);
  };
  auto posted = [&] {  // the body the fetch program was given since the last look
    std::string seen = WorkArea::read(area.root + "/post.seen");
    unlink((area.root + "/post.seen").c_str());
    return seen;
  };
  const std::string declined = "送り直しません。答えは残っていないので、もう一度押すとその先へ進みます";

  // Posted to its own URL.
  reply(text, "the form\n");
  Screen* s = openScreenWithUrl("http://h/login", 0);
  reply(text, "wrong password\n");
  post(s, "http://h/login");
  reply(text, "another page\n");
  loadUrl(s, "http://h/other", 0);
  fetched();
  posted();
  reply(text, "wrong password again\n");
  scriptText("y");
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "http://h/login");
  EXPECT_EQ(posted(), "pw=1");
  EXPECT_EQ(screenRow(0), "wrong password again");
  command(s, "RIGHT");
  scriptKey(key("RETURN"), 0x0D, 0);
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "wrong password again");  // the answer kept, not the form
  command(s, "LEFT");  // a GET: no question
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "the form");
  EXPECT_EQ(history(s), "*http://h/login http://h/login http://h/other ");

  // Answered by 303 to a GET: the entry is that GET.
  reply(text + "X-Real-URI: http://h/account\r\nX-Real-Method: GET\r\n", "the account\n");
  post(s, "http://h/signin");
  EXPECT_EQ(history(s), "http://h/login *http://h/account ");
  EXPECT_EQ(s->item->post, nullptr);
  reply(text, "another page\n");
  loadUrl(s, "http://h/other", 0);
  fetched();
  posted();
  command(s, "LEFT");  // no question: with none scripted it would be refused
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "the account");
  reply(text, "the account again\n");
  command(s, "R");
  EXPECT_EQ(fetched(), "http://h/account");
  EXPECT_EQ(posted(), "");
  EXPECT_EQ(screenRow(0), "the account again");

  // A POST sent again and answered by 303 makes its entry that GET.
  reply(text, "another page\n");
  loadUrl(s, "http://h/other", 0);
  reply(text, "second answer\n");
  post(s, "http://h/vote");
  reply(text, "another page\n");
  loadUrl(s, "http://h/after", 0);
  reply(text + "X-Real-URI: http://h/thanks\r\nX-Real-Method: GET\r\n", "thanks\n");
  scriptText("y");
  command(s, "LEFT");
  EXPECT_EQ(screenRow(0), "thanks");
  EXPECT_EQ(history(s), "http://h/login http://h/account http://h/other *http://h/thanks http://h/after ");
  EXPECT_EQ(historyPost(s->history), nullptr);

  // No answer kept (the fetch failed): said, and the next Back goes past.
  reply("", "", "2");
  post(s, "http://h/down");
  reply(text, "last page\n");
  loadUrl(s, "http://h/last", 0);
  fetched();
  posted();
  scriptKey(key("RETURN"), 0x0D, 0);
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenRow(0), "last page");
  EXPECT_EQ(screenRow(24), declined);
  EXPECT_STREQ(s->item->url, "http://h/last");
  command(s, "LEFT");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(posted(), "");
  EXPECT_EQ(screenRow(0), "thanks");
  // Only once: coming back to it from the other side asks again.
  scriptText("y");
  reply(text, "up again\n");
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "http://h/down");
  EXPECT_EQ(posted(), "pw=1");
  EXPECT_EQ(screenRow(0), "up again");
}

// Reload keeps the referrer of the link that was followed; going back
// to a page that was not kept has only the URL. Neither adds a history
// entry.
TEST_F(NavigationTest, ReloadSendsTheRefererAgainAndBackDoesNot) {
  Screen* s = openScreenWithUrl("http://h/start", 0);
  HistoryItem* link = makeHistoryItem("http://h/linked", "http://h/start");
  loadItem(s, link, 0);
  releaseHistoryItem(link);
  EXPECT_EQ(requestHeaders(), "Referer: http://h/start\r\n");
  command(s, "R");
  EXPECT_EQ(fetched(), "http://h/linked");
  EXPECT_EQ(requestHeaders(), "Referer: http://h/start\r\n");
  EXPECT_EQ(history(s), "http://h/start *http://h/linked ");
  reply("", "", "2");  // a failure: a message page, never kept
  command(s, "R");
  requestHeaders();
  command(s, "LEFT");
  command(s, "RIGHT");
  EXPECT_EQ(fetched(), "http://h/linked");
  EXPECT_EQ(requestHeaders(), "");
}

TEST_F(NavigationTest, OnlyReloadWithoutProxyCacheAsksTheProxyForAFreshCopy) {
  ASSERT_EQ(setStringSetting(kProxyHost, "127.0.0.1"), 0);
  Screen* s = openScreenWithUrl("http://h/p", 0);
  requestHeaders();
  command(s, "R");
  EXPECT_EQ(requestHeaders(), "");
  command(s, "R", kShiftBit);
  EXPECT_EQ(fetched(), "http://h/p");
  EXPECT_EQ(requestHeaders(), "Pragma: no-cache\r\n");
  EXPECT_EQ(history(s), "*http://h/p ");
}

TEST_F(NavigationTest, FixedPagesLoadTheirUrls) {
  setProgramPath("core_test");
  struct {
    const char* key;
    const char* (*url)();
  } cases[] = {{"H", homeUrl}, {"F1", helpUrl}, {"V", bookmarkUrl}};
  Screen* s = openScreenWithUrl("http://h/x", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    command(s, c.key);
    EXPECT_STREQ(s->item->url, c.url());
    EXPECT_EQ(history(s).substr(history(s).rfind('*')), std::string("*") + c.url() + " ");
  }
}

// A URL of a scheme retrieval does not read, typed, followed or asked for
// in a new screen, leaves the page, its history and the screens as they
// were, and the bottom line names the scheme. With no page open yet (the
// start page) the message page stands in.
TEST_F(NavigationTest, SchemesNotFetchedLeaveThePageWithANote) {
  struct {
    const char* url;
    const char* scheme;
  } cases[] = {
      {"mailto:someone@example.com", "mailto"}, {"javascript:alert(1)", "javascript"},
      {"tel:+81-3-0000-0000", "tel"},            {"data:text/html,<p>x", "data"},
      {"gopher://h/1", "gopher"},                {"ftp://h/file", "ftp"},  // no proxy
      {"MailTo:x", "mailto"},
  };
  Screen* s = openScreenWithUrl("http://h/a", 0);
  Document* page = s->document;
  fetched();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string note = std::string(c.scheme) + ": の URL は開けません";
    loadUrl(s, c.url, 0);
    EXPECT_EQ(screenRow(24), note);
    command(s, "L", kCtrlBit);  // the page painted again, where the reader is in place of the note
    EXPECT_EQ(screenRow(24), "行 1-1/1 (100%)");
    HistoryItem* link = makeHistoryItem(c.url, "http://h/a");
    openScreenWithItem(link, 0);
    releaseHistoryItem(link);
    EXPECT_EQ(screenRow(24), note);
    EXPECT_EQ(fetched(), "");
    EXPECT_EQ(s->document, page);
    EXPECT_EQ(history(s), "*http://h/a ");
    EXPECT_EQ(screenRow(0), "page text");
    EXPECT_EQ(screenCount(), 1);
  }
  closeAllScreens();
  Screen* start = openScreenWithUrl("mailto:x", 0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->document, messageDocument(kMessageUnsupportedProtocol));
}

// CTRL+C ends the fetch program by SIGINT: the page on display stays,
// with no history entry and no error page, and says the fetch was
// stopped; a new screen whose first fetch was stopped is not kept. With
// no page to stay (the start page) the stopped fetch has a page saying so.
TEST_F(NavigationTest, StoppedFetchKeepsThePageWithANote) {
  Screen* s = openScreenWithUrl("http://h/a", 0);
  Document* page = s->document;
  std::set<std::string> files = area.workFiles();
  area.script("netgrab", "kill -INT $$");
  for (const char* key : {"", "R", "SHIFT+RETURN"}) {
    SCOPED_TRACE(key);
    if (!*key)
      loadUrl(s, "http://h/slow", 0);
    else if (key[0] == 'R')
      command(s, "R");
    else
      EXPECT_EQ(openScreenWithUrl("http://h/slow", 0), nullptr);
    EXPECT_EQ(s->document, page);
    EXPECT_STREQ(s->item->url, "http://h/a");
    EXPECT_EQ(history(s), "*http://h/a ");
    EXPECT_EQ(screenCount(), 1);
    EXPECT_EQ(currentView(), s->view);
    EXPECT_EQ(screenRow(0), "page text");
    EXPECT_EQ(screenRow(24), "取得を中止しました");
    EXPECT_EQ(area.workFiles(), files);  // the body that did not come is gone
  }
  // Back to a page not kept (a failure's message is never kept) stopped
  // alike: the entry on display stays the current one.
  closeAllScreens();
  area.fakeNetgrab();
  reply("", "", "2");
  s = openScreenWithUrl("http://h/failed", 0);
  reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", "page text\n");
  loadUrl(s, "http://h/a", 0);
  area.script("netgrab", "kill -INT $$");
  command(s, "LEFT");
  EXPECT_EQ(screenRow(24), "取得を中止しました");
  EXPECT_EQ(history(s), "http://h/failed *http://h/a ");
  EXPECT_EQ(screenRow(0), "page text");
  closeAllScreens();
  Screen* start = openScreenWithUrl("http://h/slow", 0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->document, fetchStoppedDocument());
  EXPECT_EQ(screenRow(0), "取得を中止しました");
}

// LEFT on the first entry and RIGHT on the last say why nothing moved.
TEST_F(NavigationTest, HistoryEndsSayWhy) {
  Screen* s = openScreenWithUrl("http://h/a", 0);
  command(s, "LEFT");
  EXPECT_EQ(screenRow(24), "これより前のページはありません");
  command(s, "RIGHT");
  EXPECT_EQ(screenRow(24), "これより先のページはありません");
  EXPECT_EQ(screenRow(0), "page text");
}

TEST_F(NavigationTest, UnboundKeysAndOtherEventKindsDoNothing) {
  Screen* s = openScreenWithUrl("http://h/a", 0);
  fetched();
  KeyEvent notKey = {2, 0, key("R"), 0};
  runCoreCommand(s, &notKey);
  command(s, "R", kCtrlBit);  // R is bound only plain and with SHIFT
  command(s, "Z");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(screenCount(), 1);
}

TEST_F(NavigationTest, ShellRunsTheCommandProcessorWithAnEmptyLine) {
  Screen* s = openScreenWithUrl("http://h/a", 0);
  unlink((area.root + "/comspec.args").c_str());
  command(s, "1", kShiftBit);
  EXPECT_EQ(WorkArea::read(area.root + "/comspec.args"), "\n");  // no argument at all
  EXPECT_EQ(currentView(), s->view);
  EXPECT_EQ(screenRow(0), "page text");  // the page is back
}

// A shell that fails (here one that cannot start) leaves its own words on
// the screen until a key, with its status told under them.
TEST_F(NavigationTest, FailedShellWaitsForAKey) {
  Screen* s = openScreenWithUrl("http://h/a", 0);
  area.script("comspec", "echo 'tbcmd: no shell' >&2; exit 127");
  scriptText("x");
  command(s, "1", kShiftBit);
  EXPECT_NE(consoleOutput().find(sjis("コマンドが終了コード 127 で終わりました。何かキーを押してください。")),
            std::string::npos);
  EXPECT_EQ(scriptKeysLeft(), 0u);  // the key was waited for
  EXPECT_EQ(screenRow(0), "page text");
}

struct PromptCase {
  const char* name;
  const char* typed;  // after CLR; null keeps the starting text
  uint16_t shift;     // of the RETURN; kEsc: ESC ends the prompt instead
  const char* loaded; // into the screen ("" none)
  int screens;
};

constexpr uint16_t kEsc = 0x100;

const PromptCase kPromptCases[] = {
    {"plain RETURN loads here", "http://h/typed", 0, "http://h/typed", 1},
    {"SHIFT opens a new screen", "http://h/typed", kShiftBit, "", 2},
    {"SHIFT with CTRL loads here", "http://h/typed", kShiftBit | kCtrlBit, "http://h/typed", 1},
    {"SHIFT with GRPH loads here", "http://h/typed", kShiftBit | kGrphBit, "http://h/typed", 1},
    {"empty line does nothing", "", 0, "", 1},
    {"RETURN on the start text does nothing", nullptr, 0, "", 1},
    {"SHIFT on the start text opens it in a new screen", nullptr, kShiftBit, "", 2},
    {"ESC loads nothing", "http://h/typed", kEsc, "", 1},
    {"ESC with SHIFT opens nothing", "http://h/typed", kEsc | kShiftBit, "", 1},
};

TEST_F(NavigationTest, UrlPrompt) {
  for (const PromptCase& c : kPromptCases) {
    SCOPED_TRACE(c.name);
    closeAllScreens();
    Screen* s = openScreenWithUrl("http://h/first", 0);
    fetched();
    if (c.typed) {
      scriptKey(key("X"), 0x18, 0x10);  // CTRL+X clears the prompt
      scriptText(c.typed);
    }
    if (c.shift & kEsc) {
      scriptKey(key("ESC"), 0x1B, uint8_t(c.shift & ~kEsc));
    } else {
      scriptKey(key("RETURN"), 0x0D, uint8_t(c.shift));
    }
    command(s, "G");
    EXPECT_EQ(scriptKeysLeft(), 0u);
    EXPECT_EQ(screenCount(), c.screens);
    if (!*c.loaded) {
      EXPECT_EQ(history(s), "*http://h/first ");  // no second entry
    }
    if (c.screens == 2) {
      Screen* other = screenTable().slots[1];
      ASSERT_NE(other, nullptr);
      EXPECT_STREQ(other->item->url, c.typed ? c.typed : "http://h/first");
      EXPECT_EQ(currentView(), other->view);
      EXPECT_STREQ(s->item->url, "http://h/first");
    } else {
      EXPECT_EQ(fetched(), c.loaded);
    }
  }
}

TEST_F(NavigationTest, UrlPromptStartsWithTheUrlAskedFor) {
  reply("HTTP/1.1 200 OK\r\nX-Real-URI: http://h/real\r\nContent-Type: text/plain\r\n",
        "moved\n");
  Screen* s = openScreenWithUrl("http://h/asked", 0);
  EXPECT_STREQ(s->document->url, "http://h/real");
  fetched();
  clearOutputs();
  scriptText("/more");
  scriptKey(key("RETURN"), 0x0D, kShiftBit | kCtrlBit);
  command(s, "G");
  size_t prompt = consoleOutput().find("URL>");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_NE(consoleOutput().find("http://h/asked", prompt), std::string::npos);
  EXPECT_EQ(fetched(), "http://h/asked/more");
  EXPECT_EQ(history(s), "http://h/asked *http://h/asked/more ");
}

// The prompt holds a URL line less two bytes: a 2 KB URL whole, a longer
// one cut there.
TEST_F(NavigationTest, UrlPromptKeepsAtMostAUrlLine) {
  const size_t held = kUrlLineSize - 2;
  for (size_t length : {size_t(2048), held, held + 100}) {
    SCOPED_TRACE(length);
    std::string longUrl = "http://h/" + std::string(length - 9, 'x');
    Screen* s = openScreenWithUrl(longUrl.c_str(), 0);
    fetched();
    scriptKey(key("LEFT"), 0);
    scriptKey(key("DEL"), 0);  // the last byte held goes: a change, so the RETURN loads
    scriptKey(key("RETURN"), 0x0D, 0);
    command(s, "G");
    std::string expected = longUrl.substr(0, std::min(length, held) - 1);
    EXPECT_EQ(fetched(), expected);
    EXPECT_EQ(s->item->url, expected);
    closeAllScreens();
  }
}

TEST_F(NavigationTest, ScreensFillSixteenSlotsAndReuseTheFirstFree) {
  std::vector<Screen*> opened;
  for (int i = 0; i < kScreenSlots; ++i) opened.push_back(openScreen());
  EXPECT_EQ(screenCount(), 16);
  EXPECT_EQ(openScreen(), nullptr);
  Screen* first = opened[0];
  scriptKey(key("RETURN"), 0x0D, kShiftBit);  // the prompt's new screen cannot open
  loadUrl(first, "http://h/a", 0);
  clearOutputs();
  command(first, "G");
  EXPECT_EQ(screenCount(), 16);
  EXPECT_NE(consoleOutput().find(sjis("これ以上画面を開けません")), std::string::npos);
  closeScreen(opened[5]);
  closeScreen(opened[5]);  // no longer in the table: left alone
  EXPECT_EQ(screenCount(), 15);
  Screen* again = openScreen();
  EXPECT_EQ(slotOf(again), 5);
}

TEST_F(NavigationTest, PageInfoTellsWhereThePageCameFrom) {
  openScreenWithUrl("http://h/other", 0);
  reply("HTTP/1.1 200 OK\r\nX-Real-URI: http://h/real\r\n"
        "Content-Type: text/plain; Charset=\"EUC-JP\"\r\n",
        "page text\n");
  Screen* s = openScreenWithUrl("http://h/asked", 0);
  clearOutputs();
  scriptKey(key("ESC"), 0x1B);
  command(s, "-", kShiftBit);
  std::string out = consoleOutput();  // the console stream writes each LF as CR LF
  for (size_t at; (at = out.find("\r\r\n")) != std::string::npos;) out.erase(at, 1);
  for (const char* line : {"URL        : http://h/asked\r\n", "実際の URL : http://h/real\r\n",
                           "種類       : text/plain; Charset=\"EUC-JP\"\r\n",
                           "文字コード : EUC-JP\r\n", "大きさ     : 10 バイト\r\n",
                           "画面       : 2/2\r\n"}) {
    EXPECT_NE(out.find(sjis(line)), std::string::npos) << line;
  }
  EXPECT_EQ(scriptKeysLeft(), 0u);
  EXPECT_EQ(screenRow(0), "page text");  // any key returns to the page
}

// Only the fragment differs from the page fetched: no redirect to tell.
TEST_F(NavigationTest, PageInfoHasNoRealUrlForAFragment) {
  Screen* s = openScreenWithUrl("http://h/asked#part", 0);
  clearOutputs();
  scriptKey(key("ESC"), 0x1B);
  command(s, "-", kShiftBit);
  std::string out = consoleOutput();
  EXPECT_NE(out.find("http://h/asked#part"), std::string::npos) << out;
  EXPECT_EQ(out.find(sjis("実際の URL")), std::string::npos) << out;
}

TEST_F(NavigationTest, RotateSaysTheScreenAndRedrawRepaints) {
  openScreenWithUrl("http://h/a", 0);
  Screen* second = openScreenWithUrl("http://h/b", 0);
  clearOutputs();
  command(second, "TAB");
  EXPECT_NE(consoleOutput().find(sjis("画面 1/2")), std::string::npos);
  putString("\x1b[1;1Hgarbage\x1b[5;1Hmore");
  command(second, "L", kCtrlBit);
  EXPECT_EQ(screenRow(0), "page text");
  EXPECT_EQ(screenRow(4), "");
}

TEST(PageInfo, CharsetOfAContentType) {
  struct {
    const char* type;
    const char* charset;  // null: none
  } cases[] = {
      {"text/html; charset=UTF-8", "UTF-8"},
      {"text/html;charset=\"Shift_JIS\"", "Shift_JIS"},
      {"text/html; q=1; CHARSET=euc-jp; x=y", "euc-jp"},
      {"text/html", nullptr},
      {"text/html; charset=", nullptr},
      {"text/html; xcharset=utf-8", nullptr},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(contentCharset(c.type, out, sizeof out), c.charset != nullptr) << c.type;
    if (c.charset) { EXPECT_STREQ(out, c.charset); }
  }
}

TEST_F(NavigationTest, NoMemoryForAScreenOpensNothing) {
  for (int n : {1, 2}) {  // the screen record, then its history ring
    hostFailAllocationAt(n);
    EXPECT_EQ(openScreenWithUrl("http://h/a", 0), nullptr) << n;
    hostFailAllocationAt(0);
    EXPECT_EQ(screenCount(), 0);
  }
  EXPECT_EQ(fetched(), "");
}

TEST_F(NavigationTest, SecondScreenByLinkAndClosingScreens) {
  Screen* a = openScreenWithUrl("http://h/a", 0);
  HistoryItem* link = makeHistoryItem("http://h/b", "http://h/a");
  Screen* b = openScreenWithItem(link, 0);
  releaseHistoryItem(link);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(requestHeaders(), "Referer: http://h/a\r\n");
  EXPECT_EQ(currentView(), b->view);
  EXPECT_EQ(history(b), "*http://h/b ");
  command(b, "TAB");
  EXPECT_EQ(currentView(), a->view);
  command(a, "C");  // one of two: the other stays on display
  EXPECT_EQ(screenCount(), 1);
  EXPECT_EQ(currentView(), b->view);
  command(b, "C");
  EXPECT_EQ(screenCount(), 0);
  EXPECT_EQ(currentView(), nullptr);
  EXPECT_EQ(area.workFiles(), std::set<std::string>());  // every document's files gone
}

TEST_F(NavigationTest, QuitClosesEveryScreenAndTheirFiles) {
  Screen* a = openScreenWithUrl("http://h/a", 0);
  openScreenWithUrl("http://h/b", 0);
  openScreenWithUrl("http://h/c", 0);
  EXPECT_EQ(area.workFiles().size(), 6u);  // a body and a response file each
  command(a, "Q");
  EXPECT_EQ(screenCount(), 0);
  EXPECT_EQ(area.workFiles(), std::set<std::string>());
}

// The event step hands the key to the view on display, which passes the
// keys it does not use on to the core with its screen.
TEST_F(NavigationTest, EventStepDeliversKeysToTheViewOnDisplay) {
  Screen* a = openScreenWithUrl("http://h/a", 0);
  openScreenWithUrl("http://h/b", 0);
  scriptKey(key("TAB"), 0x09);
  handleNextEvent();
  EXPECT_EQ(currentView(), a->view);
  scriptKey(key("Q"), 'q');
  handleNextEvent();
  EXPECT_EQ(screenCount(), 0);
  scriptKey(key("Q"), 'q');
  handleNextEvent();  // no view: dropped
  EXPECT_EQ(scriptKeysLeft(), 0u);
}

// With the terminal gone the event step closes every screen, so the main
// loop ends and the run shuts down as after Quit.
TEST_F(NavigationTest, EventStepClosesEveryScreenWhenTheKeyboardIsLost) {
  openScreenWithUrl("http://h/a", 0);
  openScreenWithUrl("http://h/b", 0);
  scriptTerminalLoss();
  handleNextEvent();
  EXPECT_EQ(screenCount(), 0);
  EXPECT_EQ(area.workFiles(), std::set<std::string>());
}

TEST_F(NavigationTest, SaveTextKeyOpensTheSaveDialog) {
  Screen* s = openScreenWithUrl("http://h/notes.txt", 0);
  std::string target = area.files() + "saved.txt";
  scriptKey(key("X"), 0x18, 0x10);  // CTRL+X clears the prompt
  scriptText(target.c_str());
  scriptKey(key("RETURN"), 0x0D);
  command(s, "S");
  EXPECT_EQ(scriptKeysLeft(), 0u);
  EXPECT_EQ(WorkArea::read(target), "page text\n");
  EXPECT_EQ(currentView(), s->view);
}

}  // namespace
