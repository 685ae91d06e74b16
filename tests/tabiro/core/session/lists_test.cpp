// The commands HistoryList, LinkList, ScreenList, ViewSource and Suspend
// through the scripted machine, with the real link extractor and converter
// preparing the pages and the lists, and a fake fetch program.
#include "tabiro/core/session/lists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/navigation.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/core/work_area_helper.h"

namespace {

const char* const kBindings[] = {
    "[LEFT] GoPreviousPage", "[RIGHT] GoNextPage", "[R] Reload",        "[DOWN] Forth",
    "\\[H] HistoryList",     "[L] LinkList",       "\\[V] ViewSource", "\\[T] ScreenList",
    "^[Z] Suspend",          "[TAB] RotateScreen",
};

const char kHtml[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";

// A page of 40 rows below its name, so that a reading position shows.
std::string page(int n) {
  std::string body = "<html><head><title>Page " + std::to_string(n) + "</title></head><body>";
  for (int row = 1; row <= 40; ++row) body += "<p>row " + std::to_string(n) + "." + std::to_string(row) + "</p>";
  return body + "</body></html>";
}

std::string url(int n) { return "http://h/" + std::to_string(n); }

class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startScriptedMachine(0x01, 25);
    for (const char* line : kBindings) ASSERT_EQ(addBindingLine(line), 0) << line;
    area.fakeNetgrab();
    area.fakeComspec();
    for (const char* program : {"tagsift", "moji"}) {
      std::string built = std::string(TABIRO_BIN_DIR) + "/" + program;
      ASSERT_TRUE(WorkArea::exists(built)) << program << " not built";
      ASSERT_EQ(symlink(built.c_str(), (area.bin() + program).c_str()), 0);
    }
  }
  void TearDown() override {
    closeAllScreens();
    stopScriptedMachine();
  }
  void reply(const std::string& body, const char* head = kHtml) {
    WorkArea::write(area.root + "/reply.head", head);
    WorkArea::write(area.root + "/reply.body", body);
  }
  Screen* load(Screen* s, int n) {
    reply(page(n));
    if (!s) return openScreenWithUrl(url(n).c_str(), 0);
    loadUrl(s, url(n).c_str(), 0);
    return s;
  }
  // The URL the fetch program was last asked for, "" when it was not run.
  std::string fetched() {
    std::string order = WorkArea::read(area.root + "/order.seen");
    unlink((area.root + "/order.seen").c_str());
    size_t at = order.find("URI: ");
    return at == std::string::npos ? "" : order.substr(at + 5, order.find('\r', at) - at - 5);
  }
  // Keys to the view on display, as the event step hands them.
  static void press(const char* name, uint16_t ch = 0, uint8_t shift = 0) {
    scriptKey(keyNumberForName(name), ch, shift);
    deliverQueued();
  }
  static void type(const char* text) {
    scriptText(text);
    deliverQueued();
  }
  static void deliverQueued() {
    while (scriptKeysLeft() > 0) {
      KeyEvent event = {};
      event.kind = 1;
      if (readKeyEvent(&event)) deliverKey(&event);
    }
  }
  static std::string history(const Screen* s) {
    std::string out;
    const HistoryRing* r = s->history;
    for (int i = r->start; i != r->end; i = (i + 1) % kHistorySlots)
      out += std::string(i == r->current ? "*" : "") + r->slots[i] + " ";
    return out;
  }
  // The rows of the screen from row `from`, as many as given.
  static std::vector<std::string> rowsFrom(int from, size_t count) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(screenRow(from + int(i)));
    return out;
  }
  WorkArea area;
};

// Five pages, the third read four rows down when it was left: the list
// shows them newest first with the page on display marked, and choosing
// the third goes there as Back would: the kept page, at its row, with
// nothing fetched and the entries ahead still there.
TEST_F(ListsTest, HistoryListAfterFivePagesGoesToTheThird) {
  Screen* s = load(nullptr, 1);
  for (int n = 2; n <= 5; ++n) {
    load(s, n);
    if (n == 3) {
      for (int i = 0; i < 4; ++i) press("DOWN");
    }
  }
  const std::string third = "http://h/1 http://h/2 *http://h/3 http://h/4 http://h/5 ";
  press("H", 'H', kShiftBit);
  EXPECT_EQ(screenRow(0), "TITLE : この画面の履歴");
  EXPECT_EQ(rowsFrom(4, 5), (std::vector<std::string>{
                                "・#0>http://h/5 (今のページ)", "・#1>http://h/4", "・#2>http://h/3",
                                "・#3>http://h/2", "・#4>http://h/1"}));
  ASSERT_NE(s->listView, nullptr);
  EXPECT_EQ(currentView(), s->listView);
  fetched();
  type("2\r\r");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(s->listView, nullptr);
  EXPECT_EQ(currentView(), s->view);
  EXPECT_STREQ(s->item->url, "http://h/3");
  EXPECT_EQ(history(s), third);
  EXPECT_EQ(screenRow(0), "row 3.2");  // the row on top when it was left
  press("RIGHT");
  EXPECT_STREQ(s->item->url, "http://h/4");
  EXPECT_EQ(fetched(), "");
  // Choosing the page on display only shows it again.
  press("H", 'H', kShiftBit);
  type("1\r\r");
  EXPECT_EQ(s->listView, nullptr);
  EXPECT_EQ(screenRow(0), "TITLE : Page 4");
  EXPECT_EQ(history(s), "http://h/1 http://h/2 http://h/3 *http://h/4 http://h/5 ");
}

// LEFT leaves a list: the page comes back at its row and nothing moves in
// the history. A command on the page closes the list first and acts on
// the page; one on the screens leaves the list where it is.
TEST_F(ListsTest, AListStandsOverThePageUntilLeft) {
  Screen* s = load(nullptr, 1);
  load(s, 2);
  press("DOWN");
  press("DOWN");
  const std::string top = screenRow(0);
  ASSERT_EQ(top, "row 2.1");
  struct {
    const char* what;
    const char* key;
    bool listStays;
    const char* fetch;
  } cases[] = {
      {"LEFT closes the list only", "LEFT", false, ""},
      {"Reload reloads the page under it", "R", false, "http://h/2"},
      {"RotateScreen keeps it", "TAB", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    press("H", 'H', kShiftBit);
    ASSERT_NE(s->listView, nullptr);
    fetched();
    reply(page(2));
    press(c.key);
    EXPECT_EQ(fetched(), c.fetch);
    EXPECT_EQ(s->listView != nullptr, c.listStays);
    EXPECT_EQ(history(s), "http://h/1 *http://h/2 ");
    if (!c.listStays) {
      EXPECT_EQ(screenRow(0), top);
      EXPECT_EQ(currentView(), s->view);
    } else {
      press("LEFT");
    }
  }
}

// Every link with its number, text and URL: a fragment link to the page
// itself, a long URL with an escaped "&", a link without text. Choosing
// one follows it from the page: the fragment moves within the page, the
// long one is fetched with its bytes whole and the page as its referrer.
TEST_F(ListsTest, LinkListOfAPageWithAFragmentAndALongUrl) {
  const std::string longUrl = "http://h/" + std::string(150, 'd') + "/end.htm?a=1&b=2";
  std::string body = "<html><head><title>Links</title></head><body>"
                     "<p><a href=\"#sec\">to the section</a> <a href=\"/" + std::string(150, 'd') +
                     "/end.htm?a=1&amp;b=2\">a long one</a> <a href=\"/c\"> </a></p>";
  for (int row = 1; row <= 40; ++row) body += "<p>filler " + std::to_string(row) + "</p>";
  body += "<h2 id=\"sec\">Section</h2><p>at the anchor</p></body></html>";
  reply(body);
  Screen* s = openScreenWithUrl("http://h/a.htm", 0);
  press("L", 'l');
  ASSERT_NE(s->listView, nullptr);
  EXPECT_EQ(screenRow(0), "TITLE : このページのリンク");
  // The console pads the arrow, drawn narrow here, to its two cells.
  EXPECT_EQ(screenRow(2), "リンクは 3 個。番号で選ぶとそのリンク先へ進みます。←  で元のページに戻ります。");
  EXPECT_EQ(rowsFrom(4, 3), (std::vector<std::string>{"・#0>to the section", "  http://h/a.htm#sec",
                                                       "・#1>a long one"}));
  std::string shownLong;  // the long URL wraps over rows of the list
  for (int r = 7; r < 10; ++r) shownLong += screenRow(r).substr(2);
  EXPECT_EQ(shownLong, longUrl);
  EXPECT_EQ(screenRow(10), "・#2>(文字のないリンク)");
  fetched();
  type("0\r\r");
  EXPECT_EQ(fetched(), "");
  EXPECT_EQ(s->listView, nullptr);
  EXPECT_EQ(screenRow(0), "Section");
  EXPECT_EQ(history(s), "http://h/a.htm *http://h/a.htm#sec ");
  press("L", 'l');
  type("1\r\r");
  EXPECT_EQ(fetched(), longUrl);
  EXPECT_EQ(WorkArea::read(area.root + "/request.seen"), "Referer: http://h/a.htm\r\n");
  // A text page has no links to list: the bottom line says so.
  reply("plain\n", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n");
  loadUrl(s, "http://h/t.txt", 0);
  press("L", 'l');
  EXPECT_EQ(s->listView, nullptr);
  EXPECT_EQ(screenRow(24), "このページにはリンクがありません");
}

// The source in the page's charset, converted for the console: a
// Shift_JIS page and a UTF-8 page read alike. It has its own history
// entry: LEFT returns to the page at its row and RIGHT to the source, both
// kept; Reload fetches the page again for its source.
TEST_F(ListsTest, ViewSourceOfAShiftJisAndAUtf8Page) {
  const std::string text = "<title>日本語</title><p>本文</p>";
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"sjis", "<meta charset=\"Shift_JIS\">" + sjis(text)},
      {"utf8", "<meta charset=\"UTF-8\">" + text},
  };
  Screen* s = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = c.bytes;
    for (int row = 1; row <= 40; ++row) body += "\n<p>row " + std::to_string(row);
    reply(body);
    std::string at = std::string("http://h/") + c.name;
    if (!s)
      s = openScreenWithUrl(at.c_str(), 0);
    else
      loadUrl(s, at.c_str(), 0);
    press("DOWN");
    const std::string top = screenRow(0);
    fetched();
    press("V", 'V', kShiftBit);
    EXPECT_EQ(fetched(), "");
    EXPECT_EQ(screenRow(0), std::string(c.name) == "sjis" ? "<meta charset=\"Shift_JIS\">" + text
                                                          : "<meta charset=\"UTF-8\">" + text);
    EXPECT_EQ(screenRow(1), "<p>row 1");
    EXPECT_STREQ(s->item->url, ("view-source:" + at).c_str());
    press("LEFT");
    EXPECT_EQ(screenRow(0), top);
    press("RIGHT");
    EXPECT_EQ(screenRow(1), "<p>row 1");
    EXPECT_EQ(fetched(), "");
    press("R");
    EXPECT_EQ(fetched(), at);
    EXPECT_EQ(screenRow(1), "<p>row 1");
  }
  // A source has no source: the bottom line says so and nothing moves.
  press("V", 'V', kShiftBit);
  EXPECT_EQ(screenRow(24), "このページには表示できるソースがありません");
  EXPECT_STREQ(s->item->url, "view-source:http://h/utf8");
}

// Three screens, the third on display: the list names each by its place
// with its title and URL and marks the third; choosing the first shows it
// as it was, and the third's list is gone.
TEST_F(ListsTest, ScreenListWithThreeScreens) {
  Screen* first = load(nullptr, 1);
  press("DOWN");
  const std::string firstTop = screenRow(0);
  load(nullptr, 2);
  Screen* third = load(nullptr, 3);
  EXPECT_EQ(currentView(), third->view);
  press("T", 'T', kShiftBit);
  EXPECT_EQ(screenRow(0), "TITLE : 開いている画面");
  EXPECT_EQ(rowsFrom(4, 6), (std::vector<std::string>{"・画面 1: #0>Page 1", "  http://h/1",
                                                       "・画面 2: #1>Page 2", "  http://h/2",
                                                       "・画面 3: #2>Page 3 (今の画面)", "  http://h/3"}));
  type("0\r\r");
  EXPECT_EQ(currentView(), first->view);
  EXPECT_EQ(third->listView, nullptr);
  EXPECT_EQ(screenRow(0), firstTop);
  EXPECT_EQ(screenRow(24), "画面 1/3");
  EXPECT_EQ(screenCount(), 3);
}

// CTRL+Z on the scripted machine (no terminal of the host's to give back)
// puts the page away and draws it again, as after the job goes on.
TEST_F(ListsTest, SuspendDrawsThePageAgain) {
  Screen* s = load(nullptr, 1);
  press("DOWN");
  const std::string top = screenRow(0);
  clearOutputs();
  press("Z", 0x1A, kCtrlBit);
  EXPECT_NE(consoleOutput().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(screenRow(0), top);
  EXPECT_EQ(currentView(), s->view);
}

// The browser's own URLs act from its lists and from this machine's
// pages (the home page's bookmark link); from a page of the network they
// are refused like a scheme it does not fetch, and the page stays.
TEST_F(ListsTest, OwnUrlsActOnlyFromTheBrowsersAndThisMachinesPages) {
  addExtensionRule("htm text/html");
  std::string home = area.files() + "home.htm";
  WorkArea::write(home, "<p><a href=\"tabiro://bookmarks\">bookmarks</a></p>");
  reply("<p><a href=\"tabiro://bookmarks\">bookmarks</a> <a href=\"tabiro://history/0\">h</a></p>");
  Screen* s = openScreenWithUrl("http://h/net", 0);
  for (const char* number : {"0\r\r", "1\r\r"}) {
    SCOPED_TRACE(number);
    type(number);
    EXPECT_EQ(screenRow(24), "tabiro: の URL は開けません");
    EXPECT_STREQ(s->item->url, "http://h/net");
    EXPECT_EQ(history(s), "*http://h/net ");
  }
  loadUrl(s, ("file://" + home).c_str(), 0);
  type("0\r\r");
  EXPECT_STREQ(s->item->url, bookmarkUrl());
}

}  // namespace
