/*
 * Drives retrieveItem from a history item to a finished Document, with scripts in a scratch
 * WorkArea standing in for netgrab and the command interpreter. A test first lays down what the
 * fetch is to answer, then retrieves a URL, then reads back the order and arguments the script
 * recorded and the fields of the document. Failures come back as message documents. Through nearly
 * all of it runs one rule of ownership: the work directory holds just the files of documents not
 * yet released, so the set of files there is compared with filesOf(doc) or with nothing.
 */
#include "tabiro/core/fetch/retrieval.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/memory.h"
#include "platform/process.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/base/file_names.h"
#include "support/env_var.h"
#include "support/host_code.h"
#include "support/sjis.h"
#include "tabiro/texts.h"
#include "tabiro/core/work_area_helper.h"

namespace {

class RetrievalTest : public ::testing::Test {
 protected:
  // The two extension rules let a .htm or .txt name decide the kind of document when the response
  // gives no Content-Type; several tests lean on that.
  void SetUp() override {
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    ASSERT_EQ(addExtensionRule("txt text/plain"), 0);
    area.fakeNetgrab();
    area.fakeComspec();
  }
  // Releases the item before returning, so the tests also show that a document does not need the
  // item it came from. The caller owns the document and releases it.
  Document* retrieve(const char* url, const char* referrer = nullptr, unsigned flags = 0) {
    HistoryItem* item = makeHistoryItem(url, referrer);
    Document* doc = retrieveItem(item, flags);
    releaseHistoryItem(item);
    return doc;
  }
  std::string seen(const char* name) { return WorkArea::read(area.root + "/" + name); }
  // The args file is written by the netgrab script, so its presence means a fetch was started. It
  // outlives the retrieval: a test that asks more than once has to unlink it in between.
  bool fetched() { return WorkArea::exists(area.root + "/args"); }
  // Sets the next answer: header block, body and exit status. It leaves reply.reason and
  // reply.note as they are, so a test that uses those must write or remove them itself.
  void reply(const std::string& head, const std::string& body, const char* status = "0") {
    WorkArea::write(area.root + "/reply.head", head);
    WorkArea::write(area.root + "/reply.body", body);
    WorkArea::write(area.root + "/reply.status", status);
  }
  WorkArea area;
};

TEST_F(RetrievalTest, FetchWritesTheOrderAndReadsTheResponse) {
  reply("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", "<p>hi</p>");
  Document* doc = retrieve("http://h/index");
  ASSERT_EQ(doc->kind, kHtmlDocument);
  std::string w = area.work();
  // The whole order is compared, so a line too many fails as well as a missing one. With no proxy,
  // referrer or options set, just the URI and the four output files are named.
  EXPECT_EQ(seen("order.seen"), "URI: http://h/index\r\nResponse-Entity-Body: " + w +
                                    "_TB_AA.AAA\r\nResponse-Header: " + w + "__RES___\r\n"
                                    "Error-Output: " + w + "__ERR___\r\n"
                                    "Certificate-Output: " + w + "__CERT__\r\n");
  // The script records its options and the order argument one to a line. With no options set, the
  // first of them is a single blank.
  EXPECT_EQ(seen("args"), " \n@" + w + "__ORDER_\n");
  EXPECT_STREQ(doc->url, "http://h/index");
  EXPECT_STREQ(doc->bodyPath, (w + "_TB_AA.AAA").c_str());
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "<p>hi</p>");
  EXPECT_EQ(area.workFiles(), filesOf(doc));  // order, request and response gone
  releaseDocument(doc);
}

TEST_F(RetrievalTest, FetchOptionsAndProxyLines) {
  setStringSetting(kFetchOptions, "-q -t 30");
  setStringSetting(kProxyHost, "proxy.local");
  generalSettings().words[0] = 3128;
  reply("HTTP/1.0 200 OK\r\n", "x");
  Document* doc = retrieve("http://h/a.txt");
  EXPECT_EQ(seen("args"), "-q -t 30\n@" + area.work() + "__ORDER_\n");
  std::string order = seen("order.seen");
  // The search begins and ends with a line break, so both fields have to be whole lines, next to
  // each other and in this order.
  EXPECT_NE(order.find("\r\nProxy: proxy.local\r\nProxy-Port: 3128\r\n"), std::string::npos);
  releaseDocument(doc);
}

// Each %D of setting 315 is the user's data directory, so the shipped
// file can name a cookie jar of each user's own. It goes in as one quoted
// word, whatever blanks, tabs or quotes the path holds (netgrab reads the
// quotes).
TEST_F(RetrievalTest, FetchOptionsNameTheDataDirectory) {
  // With XDG_DATA_HOME at /d the data directory is /d/tabiro, so %D/cookies.txt becomes
  // '/d/tabiro'/cookies.txt. A quote in the path closes the word, is escaped and opens it again:
  // it's turns into it'\''s. Lower case %d and a % followed by a blank are no placeholders and
  // pass unchanged. A relative XDG_DATA_HOME is ignored and the directory is taken from HOME,
  // which has a blank of its own to be quoted.
  const struct {
    const char* xdg;
    const char* options;
    const char* passed;
  } cases[] = {
      {"/d", "-j %D/cookies.txt", "-j '/d/tabiro'/cookies.txt"},
      {"/d", "-q -j %D", "-q -j '/d/tabiro'"},
      {"/d", "%D%D", "'/d/tabiro''/d/tabiro'"},
      {"/d", "%d % D -q", "%d % D -q"},
      {"/home/u/my data", "-j %D/cookies.txt -q", "-j '/home/u/my data/tabiro'/cookies.txt -q"},
      {"/home/u/tab\there", "-j %D/cookies.txt", "-j '/home/u/tab\there/tabiro'/cookies.txt"},
      {"/home/u/it's", "-j %D/cookies.txt", "-j '/home/u/it'\\''s/tabiro'/cookies.txt"},
      {"relative", "-j %D/c", "-j '/home/a b/.local/share/tabiro'/c"},
  };
  EnvVar home("HOME", "/home/a b");
  for (const auto& c : cases) {
    // Lives for one row, so the variable has to be set anew before each retrieval.
    EnvVar data("XDG_DATA_HOME", c.xdg);
    setStringSetting(kFetchOptions, c.options);
    reply("HTTP/1.0 200 OK\r\n", "x");
    releaseDocument(retrieve("http://h/a.txt"));
    EXPECT_EQ(seen("args"), std::string(c.passed) + "\n@" + area.work() + "__ORDER_\n") << c.options;
  }
}

// A jar netgrab left out is told once a run, whatever the pages that follow.
TEST_F(RetrievalTest, FetchNoteIsToldOnce) {
  setStringSetting(kFetchOptions, "-j /nowhere/cookies.txt");
  EXPECT_EQ(takeFetchNotice(), nullptr);
  // The note stays in place for both pages, since reply does not touch it. The second page
  // therefore gets the same note from netgrab, and its silence comes from the browser's side.
  WorkArea::write(area.root + "/reply.note", sjis("netgrab: クッキーファイルを読み書きできません: /nowhere/cookies.txt\r\n"));
  for (int page = 0; page < 2; ++page) {
    reply("HTTP/1.0 200 OK\r\n", "x");
    Document* doc = retrieve(page ? "http://h/b.txt" : "http://h/a.txt");
    EXPECT_NE(seen("order.seen").find("\r\nNote-Output: " + area.work() + "__NOTE__\r\n"),
              std::string::npos);
    const char* note = takeFetchNotice();
    // The program's name is dropped from the front of the note, and the rest is put in brackets
    // after the browser's own words. The second call has nothing to hand out and returns null.
    EXPECT_EQ(note ? std::string(note) : "(none)",
              page ? "(none)" : sjis("[クッキーを保存しません: クッキーファイルを読み書きできません: /nowhere/cookies.txt]"));
    EXPECT_EQ(area.workFiles(), filesOf(doc));  // the note file goes with the fetch
    releaseDocument(doc);
  }
}

struct RequestCase {
  const char* name;
  const char* referrer;
  bool proxy;
  unsigned flags;
  const char* request;  // null: no request header file named in the order
  const char* environmentProxy = nullptr;  // https_proxy for this case
};

const RequestCase kRequests[] = {
    {"referrer from a web page", "http://h/from.htm", false, 0, "Referer: http://h/from.htm\r\n"},
    // The target is http://h/a.txt: the referrer policy of browsers.
    {"login and fragment never go", "http://u:pw@h/from?t=1#x", false, 0,
     "Referer: http://h/from?t=1\r\n"},
    {"another host gets the origin", "http://other:8080/from?t=1", false, 0,
     "Referer: http://other:8080/\r\n"},
    {"https to http: none", "https://h/from", false, 0, nullptr},
    {"no path of a saved response", "ngres:///a?b", false, 0, nullptr},
    {"no referrer from a local page", "file:///home/u/a.htm", false, 0, nullptr},
    {"local page in capitals", "FILE:///home/u/a.htm", false, 0, nullptr},
    {"referrer without a scheme", "host/page.htm", false, 0, nullptr},
    {"no proxy: no Pragma", nullptr, false, BypassCache | NoProxyCache, nullptr},
    {"proxy without the flag", nullptr, true, BypassCache, nullptr},
    {"proxy and the flag", nullptr, true, NoProxyCache, "Pragma: no-cache\r\n"},
    {"both lines in order", "http://h/", true, NoProxyCache,
     "Referer: http://h/\r\nPragma: no-cache\r\n"},
    {"the environment's proxy and the flag", nullptr, false, NoProxyCache,
     "Pragma: no-cache\r\n", "http://proxy.local:3128"},
    {"an empty variable names no proxy", nullptr, false, NoProxyCache, nullptr, ""},
};

TEST_F(RetrievalTest, RequestHeaderFile) {
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"})
    unsetenv(name);
  for (const RequestCase& c : kRequests) {
    SCOPED_TRACE(c.name);
    setStringSetting(kProxyHost, c.proxy ? "proxy.local" : nullptr);
    // Null and an empty string are different states here: null removes the variable, while ""
    // leaves it set but empty. Neither names a proxy.
    if (c.environmentProxy) setenv("https_proxy", c.environmentProxy, 1);
    else unsetenv("https_proxy");
    // A copy left by the row before could pass for this row's request header.
    unlink((area.root + "/request.seen").c_str());
    reply("HTTP/1.0 200 OK\r\n", "x");
    Document* doc = retrieve("http://h/a.txt", c.referrer, c.flags);
    std::string line = "Request-Header: " + area.work() + "__REQ___.HED\r\n";
    bool named = seen("order.seen").find(line) != std::string::npos;
    // Checked for both outcomes, so a row without request lines also proves that the field is
    // absent, not just that the file is empty.
    EXPECT_EQ(named, c.request != nullptr);
    if (c.request) { EXPECT_EQ(seen("request.seen"), c.request); }
    EXPECT_EQ(area.workFiles(), filesOf(doc));
    releaseDocument(doc);
  }
  unsetenv("https_proxy");
}

struct SchemeCase {
  const char* url;
  bool proxy;
  int ftpSetting, httpsSetting;
  bool fetches;  // else message 4
};

// An ftp URL is fetched when a proxy is named and its setting is on; either one alone gives the
// message. An https URL needs just its own setting. A URL with no scheme is not taken for http,
// and a scheme outside the three is refused whatever its length.
const SchemeCase kSchemes[] = {
    {"http://h/a.txt", false, 0, 0, true},
    {"HTTP://h/a.txt", false, 0, 0, true},  // schemes in any case
    {"FtP://h/a.txt", true, 1, 0, true},
    {"h/index.html", false, 0, 0, false},
    {"gopher://h/", false, 0, 0, false},
    {"abcdefghij://h/", false, 0, 0, false},
    {"ftp://h/a.txt", false, 1, 0, false},
    {"ftp://h/a.txt", true, 0, 0, false},
    {"ftp://h/a.txt", true, 1, 0, true},
    {"https://h/a.txt", false, 0, 0, false},
    {"https://h/a.txt", false, 0, 1, true},
    {"Https://h/a.txt", false, 0, 1, true},
    {"Https://h/a.txt", false, 0, 0, false},
};

TEST_F(RetrievalTest, SchemeRules) {
  for (const SchemeCase& c : kSchemes) {
    SCOPED_TRACE(c.url);
    setStringSetting(kProxyHost, c.proxy ? "proxy.local" : nullptr);
    // The byte settings are stored from number 100 on, so the setting's number less 100 is its
    // index.
    generalSettings().bytes[kFtpViaProxy - 100] = c.ftpSetting;
    generalSettings().bytes[kHttpsViaFetch - 100] = c.httpsSetting;
    unlink((area.root + "/args").c_str());
    Document* doc = retrieve(c.url);
    EXPECT_EQ(fetched(), c.fetches);
    if (c.fetches) {
      EXPECT_EQ(doc->kind, kTextDocument);
      if (c.proxy) { EXPECT_NE(seen("order.seen").find("\r\nProxy: proxy.local\r\n"), std::string::npos); }
    } else {
      // Message documents of this kind are compared by pointer: asking twice for one message gives
      // the same object. Releasing it below is allowed too.
      EXPECT_EQ(doc, messageDocument(kMessageUnsupportedProtocol));
    }
    releaseDocument(doc);
  }
}

struct FetchResultCase {
  const char* name;
  const char* status;
  bool document;
};

// Statuses 0, 1 and 8 yield a document, the others a message. Status 8 keeps the part of the body
// that arrived but marks it cut and not storable, so half a page is not served from the cache
// later.
TEST_F(RetrievalTest, FetchExitStatus) {
  const FetchResultCase cases[] = {
      {"2xx", "0", true}, {"other HTTP status with its page", "1", true},
      {"no response", "2", false}, {"killed", "kill -9 $$; 0", false},
      {"body cut at a limit: the part that came", "8", true}, {"another failure", "7", false}};
  for (const FetchResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    reply("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n", "the server's page", "0");
    // The text of this row is just a mark. The script made below kills its own shell, so the fetch
    // ends by a signal and has no exit status to read.
    if (std::string(c.status).find("kill") == 0) {
      area.script("netgrab", "kill -9 $$");
    } else {
      // Puts the ordinary script back, since the killed row replaced it, and then overwrites the
      // status 0 that reply has just written.
      area.fakeNetgrab();
      WorkArea::write(area.root + "/reply.status", c.status);
    }
    Document* doc = retrieve("http://h/missing");
    if (c.document) {
      ASSERT_EQ(doc->kind, kHtmlDocument);
      EXPECT_EQ(WorkArea::read(doc->bodyPath), "the server's page");
      bool cut = std::string(c.status) == "8";
      EXPECT_EQ(doc->bodyCut, cut);
      EXPECT_EQ(doc->storable, !cut) << "a cut body is no copy for the cache";
    } else {
      ASSERT_EQ(doc->kind, kMessageDocument);
      // Status 2 and a death by signal share the general text of a failed fetch at the start of
      // the page. Status 7 has a text of its own, so there the comparison has to come out false.
      EXPECT_EQ(std::string(doc->messageText).find(messageDocumentText(kMessageFetchFailed)) == 0,
                std::string(c.status) != "7");
    }
    // A failed fetch leaves nothing behind, not even the body it wrote.
    EXPECT_EQ(area.workFiles(), filesOf(doc));
    releaseDocument(doc);
  }
}

// The failure page: the text of the status, the URL, and the fetch
// program's own reason line.
TEST_F(RetrievalTest, FetchFailureShowsItsReason) {
  // A page is the text for the status, an empty line, the URL asked for and the reason line. With
  // no reason written, the last line is there but empty, as the row for 9 shows. An escape byte in
  // the reason is written as %1B, so what the program prints cannot steer the terminal.
  struct {
    const char* status;
    const char* reason;  // what the program wrote to Error-Output; null: nothing
    const char* page;
  } cases[] = {
      {"3", "ホスト名を解決できません: nowhere.invalid\r\n",
       "ホストが見つかりません。\r\n\r\nhttp://h/a.txt\r\nホスト名を解決できません: nowhere.invalid\r\n"},
      {"4", "接続を拒否されました: 127.0.0.1 port 9\r\n",
       "接続を拒否されました。\r\n\r\nhttp://h/a.txt\r\n接続を拒否されました: 127.0.0.1 port 9\r\n"},
      {"5", "時間切れ\r\n", "時間内に応答がありませんでした。\r\n\r\nhttp://h/a.txt\r\n時間切れ\r\n"},
      {"6", "TLS の接続または証明書の確認に失敗しました: SSL certificate problem\r\n",
       "TLS の接続または証明書の確認に失敗しました。\r\n\r\nhttp://h/a.txt\r\n"
       "TLS の接続または証明書の確認に失敗しました: SSL certificate problem\r\n"},
      {"7", "リダイレクトが多すぎます\r\n",
       "転送に失敗しました。\r\n\r\nhttp://h/a.txt\r\nリダイレクトが多すぎます\r\n"},
      {"2", "order\x1b[2J\r\n",
       "NETGRABがエラーで終了しました。データは取得できませんでした。\r\n\r\nhttp://h/a.txt\r\n"
       "order%1B[2J\r\n"},
      {"9", nullptr,
       "NETGRABがエラーで終了しました。データは取得できませんでした。\r\n\r\nhttp://h/a.txt\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    reply("", "", c.status);
    // reply has just made both files empty. Removing them means that no response came at all,
    // which is not the same as an empty one. The reason goes too, or the row before would speak
    // for a row that has none.
    unlink((area.root + "/reply.head").c_str());
    unlink((area.root + "/reply.body").c_str());
    unlink((area.root + "/reply.reason").c_str());
    if (c.reason) WorkArea::write(area.root + "/reply.reason", sjis(c.reason));
    Document* doc = retrieve("http://h/a.txt");
    ASSERT_EQ(doc->kind, kMessageDocument);
    EXPECT_EQ(std::string(doc->messageText), sjis(c.page));
    // The document carries the address of message pages; the URL that failed appears just in the
    // text.
    EXPECT_STREQ(doc->url, "tabiro://message/");
    EXPECT_FALSE(doc->storable);
    EXPECT_TRUE(area.workFiles().empty());
    releaseDocument(doc);
  }
}

// A reason an earlier fetch left is never shown for a later one.
TEST_F(RetrievalTest, OldReasonIsNotThisFetchs) {
  // Laid at the very path the order gives as Error-Output. The script writes no reason in this
  // test, so a reader that did not clear the file first would show the stale line; the expected
  // page ends in an empty one.
  WorkArea::write(area.work() + "__ERR___", "stale\r\n");
  reply("", "", "3");
  Document* doc = retrieve("http://h/a.txt");
  EXPECT_EQ(std::string(doc->messageText), sjis("ホストが見つかりません。\r\n\r\nhttp://h/a.txt\r\n\r\n"));
  releaseDocument(doc);
}

TEST_F(RetrievalTest, FetchProgramThatCannotRun) {
  std::string page = messageDocumentText(kMessageFetchFailed) + std::string("\r\n\r\nhttp://h/a.txt\r\n\r\n");
  // Two ways for the program not to start: here its file is gone, and below the file is back but
  // the first start of a child process is made to fail. The user sees the same page, with an empty
  // reason line, for both.
  unlink((area.bin() + "netgrab").c_str());
  Document* doc = retrieve("http://h/a.txt");
  EXPECT_EQ(doc->messageText, page);
  releaseDocument(doc);
  area.fakeNetgrab();
  hostFailChildStartAt(1);
  doc = retrieve("http://h/a.txt");
  EXPECT_EQ(doc->messageText, page);
  releaseDocument(doc);
  // Zero switches the failure off again; left on, it could reach whatever starts a process next.
  hostFailChildStartAt(0);
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(RetrievalTest, NoResponseFileTypesByExtension) {
  // Just a body is laid down, no header block. The kind then follows from .htm in the URL, and
  // contentType stays null because no response named one.
  WorkArea::write(area.root + "/reply.body", "<p>x</p>");
  Document* doc = retrieve("http://h/page.htm");
  EXPECT_EQ(doc->kind, kHtmlDocument);
  EXPECT_EQ(doc->contentType, nullptr);
  releaseDocument(doc);
}

TEST_F(RetrievalTest, RedirectedUrlIsKept) {
  // There is no Content-Type, and the URL asked for has no extension. The .txt of the final URL is
  // what the text kind agrees with, so the redirect counts for the type as well as for the
  // address.
  reply("HTTP/1.1 200 OK\r\nX-Real-URI: http://other/final.txt\r\n", "x");
  Document* doc = retrieve("http://h/start");
  EXPECT_STREQ(doc->url, "http://other/final.txt");
  EXPECT_EQ(doc->kind, kTextDocument);
  releaseDocument(doc);
}

// A line break in a URL from anywhere (a start argument, a redirect)
// never becomes a field of the order, and a shown URL moves no cursor.
TEST_F(RetrievalTest, ControlBytesInUrlsStayInsideTheirLine) {
  reply("HTTP/1.1 200 OK\r\nX-Real-URI: http://other/\x1b[2Jfinal.txt\r\n"
        "Content-Type: text/plain\x1b]0;title\x07\r\n", "x");
  // A line feed becomes %0A and a carriage return %0D, so all of this stays in the URI field, and
  // the real Response-Entity-Body and no Proxy line follow it. The blanks are left as they are.
  // The same writing is used for what comes back: escape is %1B and bell is %07, in the final URL
  // and in the content type.
  Document* doc = retrieve("http://h/x\nResponse-Entity-Body: /tmp/PWNED\rProxy: 10.0.0.1");
  std::string w = area.work();
  EXPECT_EQ(seen("order.seen"),
            "URI: http://h/x%0AResponse-Entity-Body: /tmp/PWNED%0DProxy: 10.0.0.1\r\n"
            "Response-Entity-Body: " + w + "_TB_AA.AAA\r\nResponse-Header: " + w + "__RES___\r\n"
            "Error-Output: " + w + "__ERR___\r\nCertificate-Output: " + w + "__CERT__\r\n");
  EXPECT_STREQ(doc->url, "http://other/%1B[2Jfinal.txt");
  EXPECT_STREQ(doc->contentType, "text/plain%1B]0;title%07");
  releaseDocument(doc);
}

TEST_F(RetrievalTest, OrderFileThatCannotBeMade) {
  // A directory under the order's name makes opening the file for writing fail, whatever rights
  // the test runs with. Nothing may be fetched without an order.
  mkdir((area.work() + "__ORDER_").c_str(), 0700);
  EXPECT_EQ(retrieve("http://h/a.txt"), messageDocument(kMessageNoWorkFile));
  EXPECT_FALSE(fetched());
  // Removed before the check, so that what is counted is just what the retrieval left.
  rmdir((area.work() + "__ORDER_").c_str());
  EXPECT_TRUE(area.workFiles().empty());
}

// Every allocation of a fetch fails in turn: whatever comes back, nothing
// is left behind once it is released, and a response read without memory
// says so.
TEST_F(RetrievalTest, NoDocumentFromTheResponseRemovesTheBody) {
  reply("HTTP/1.0 200 OK\r\n", "x");
  bool noMemory = false;
  bool fired = true;
  // Run n lets n-1 allocations pass and fails the next. Once a run ends without the failure having
  // fired, the fetch has fewer than n of them and all have had their turn.
  for (int n = 1; fired; ++n) {  // until the fetch makes fewer than n
    SCOPED_TRACE(n);
    // Made before the failure is armed, so the count starts inside retrieveItem and the item
    // itself is there.
    HistoryItem* item = makeHistoryItem("http://h/a.txt", nullptr);
    hostFailAllocationAt(n);
    Document* doc = retrieveItem(item, 0);
    // Asked before the counter is set back to 0, and kept for the loop's condition.
    fired = hostAllocationFailureFired();
    hostFailAllocationAt(0);
    releaseHistoryItem(item);
    ASSERT_NE(doc, nullptr);
    // Not every failed allocation ends in this message, so it is enough that one of the runs does.
    noMemory = noMemory || doc == messageDocument(kMessageNoMemory);
    releaseDocument(doc);
    EXPECT_TRUE(area.workFiles().empty());
  }
  EXPECT_TRUE(noMemory);
}

// The user's file is the body, by its real path (through a link too):
// nothing copied, nothing made in the work directory, and a release
// leaves the file where it was.
TEST_F(RetrievalTest, LocalFileIsReadWhereItLies) {
  std::string page = area.files() + "page.htm";
  WorkArea::write(page, "<p>local</p>");
  std::string link = area.files() + "link.htm";
  ASSERT_EQ(symlink(page.c_str(), link.c_str()), 0);
  // Asked for through the link, the document keeps link.htm in its url, while bodyPath is the
  // resolved page.htm.
  for (const std::string& named : {page, link}) {
    SCOPED_TRACE(named);
    std::string url = "file://" + named;
    Document* doc = retrieve(url.c_str());
    ASSERT_EQ(doc->kind, kHtmlDocument);
    EXPECT_FALSE(fetched());
    EXPECT_STREQ(doc->url, url.c_str());
    // Marks the body as not the document's own: releasing the document must not delete it. The
    // last check of the loop reads the file again after the release to prove that.
    EXPECT_TRUE(doc->bodyBorrowed);
    EXPECT_FALSE(doc->storable);
    EXPECT_EQ(std::string(doc->bodyPath), page);
    // The command interpreter does the copying of files, so an empty record means that no copy was
    // asked for.
    EXPECT_EQ(seen("comspec.args"), "");
    EXPECT_TRUE(area.workFiles().empty());
    releaseDocument(doc);
    EXPECT_EQ(WorkArea::read(page), "<p>local</p>");
  }
}

// A long path, escapes, a query and a fragment: the file is still found.
TEST_F(RetrievalTest, LocalFileByItsDecodedPath) {
  std::string dir = area.files() + std::string(90, 'd');
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  WorkArea::write(dir + "/a+b.htm", "<p>deep</p>");
  // The %2B is decoded to a plus sign, and the query and the fragment are cut off, which leaves
  // a+b.htm in the long directory.
  std::string url = "file://" + dir + "/a%2Bb.htm?x=1#s3";
  Document* doc = retrieve(url.c_str());
  ASSERT_EQ(doc->kind, kHtmlDocument);
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "<p>deep</p>");
  releaseDocument(doc);
}

// A directory is a generated page: directories first, then files, by
// name, each a relative link; the URL gets its "/" so the links resolve.
TEST_F(RetrievalTest, LocalDirectoryIsListed) {
  std::string dir = area.files() + "listed";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  // Named to sort last, so that it comes first on the page because it is a directory and not
  // because of its name.
  ASSERT_EQ(mkdir((dir + "/zsub").c_str(), 0700), 0);
  WorkArea::write(dir + "/b.txt", "12345");
  WorkArea::write(dir + "/a&b #1.htm", "x");
  std::string url = "file://" + dir;
  Document* doc = retrieve(url.c_str());
  ASSERT_EQ(doc->kind, kHtmlDocument);
  EXPECT_EQ(std::string(doc->url), url + "/");
  std::string page = WorkArea::read(doc->bodyPath);
  size_t sub = page.find("<a href=\"zsub/\">zsub/</a><td align=right>-<td>");
  // The link and the shown name are written by different rules: an ampersand is %26 in the link
  // and &amp; in the text, and # is %23 in the link so that it does not start a fragment. The
  // number is the size in bytes; a directory has a dash instead.
  size_t a = page.find("<a href=\"a%26b%20%231.htm\">a&amp;b #1.htm</a><td align=right>1<td>");
  size_t b = page.find("<a href=\"b.txt\">b.txt</a><td align=right>5<td>");
  EXPECT_NE(page.find("<a href=\"../\">"), std::string::npos) << page;
  // A string that is not found gives npos, the largest size_t, so a missing zsub fails this
  // comparison and a missing second entry fails the next. The third entry has nothing after it and
  // needs its own check.
  EXPECT_LT(sub, a) << page;
  EXPECT_LT(a, b) << page;
  EXPECT_NE(b, std::string::npos) << page;
  releaseDocument(doc);
  // Unlike a local file, the listing is a file of the document's own in the work directory, and it
  // goes with the release.
  EXPECT_TRUE(area.workFiles().empty());
  Document* root = retrieve("file:///");
  EXPECT_EQ(WorkArea::read(root->bodyPath).find("href=\"../\""), std::string::npos);  // no parent
  releaseDocument(root);
}

// Names a file system allows and a page does not: a control byte is
// written as %XX (a 0x1A would end the page for the link extractor), a
// long name is cut on the page while its link holds it whole, a quote is
// a reference; the page is in the host's code, as its own texts are.
// Every entry's link opens its file.
TEST_F(RetrievalTest, HostileNamesInAListing) {
  std::string dir = area.files() + "hostile";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string longName(255, 'L');
  // Links hold the name's bytes as %XX and so are the same under both codes; just the shown text
  // differs. The long name is cut to 40 columns with its ellipsis: under Shift_JIS 38 letters and
  // a two-byte mark, under UTF-8 39 letters and one character. In the first name the literal is
  // split after \x1a, because the b would otherwise be read as another hex digit.
  const struct {
    const char* name;
    std::string sjisLink;  // the entry as written under Shift_JIS
    std::string utf8Link;  // and under UTF-8
  } cases[] = {
      {"a\x1a" "b", "<a href=\"a%1Ab\">a%1Ab</a>", "<a href=\"a%1Ab\">a%1Ab</a>"},
      {"tab\tand\nline", "<a href=\"tab%09and%0Aline\">tab%09and%0Aline</a>",
       "<a href=\"tab%09and%0Aline\">tab%09and%0Aline</a>"},
      {"q\"uote", "<a href=\"q%22uote\">q&quot;uote</a>", "<a href=\"q%22uote\">q&quot;uote</a>"},
      {"s'ingle", "<a href=\"s%27ingle\">s'ingle</a>", "<a href=\"s%27ingle\">s'ingle</a>"},
      {longName.c_str(), "<a href=\"" + longName + "\">" + std::string(38, 'L') + "\x81\x63</a>",
       "<a href=\"" + longName + "\">" + std::string(39, 'L') + "\xE2\x80\xA6</a>"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "<a href=\"%E6%97%A5%E6%9C%AC\">\x93\xfa\x96\x7b</a>",
       "<a href=\"%E6%97%A5%E6%9C%AC\">\xE6\x97\xA5\xE6\x9C\xAC</a>"},
  };
  // Each file holds its own name, so a link opened later shows by the content which file it
  // reached.
  for (const auto& c : cases) WorkArea::write(dir + "/" + c.name, c.name);
  WorkArea::write(dir + "/zz_last", "last");
  for (TextCode code : {TextCode::kShiftJis, TextCode::kUtf8}) {
    HostCodeScope scope(code);
    bool utf8 = code == TextCode::kUtf8;
    SCOPED_TRACE(utf8 ? "UTF-8" : "Shift_JIS");
    Document* doc = retrieve(("file://" + dir).c_str());
    ASSERT_EQ(doc->kind, kHtmlDocument);
    std::string page = WorkArea::read(doc->bodyPath);
    releaseDocument(doc);
    EXPECT_NE(page.find(utf8 ? "<meta charset=\"UTF-8\">" : "<meta charset=\"Shift_JIS\">"),
              std::string::npos);
    EXPECT_NE(page.find(tabiroText(kParentDirectoryText)), std::string::npos) << page;
    for (const auto& c : cases)
      EXPECT_NE(page.find(utf8 ? c.utf8Link : c.sjisLink), std::string::npos) << page;
    EXPECT_NE(page.find("zz_last</a>"), std::string::npos) << "every entry after them";
    // Line feeds are not looked for, since the page has line ends of its own.
    for (char b : page) EXPECT_FALSE(b == '\x1a' || b == '\t') << "no control byte";
  }
  for (const auto& c : cases) {
    // The opening of the anchor up to its first quote is 9 characters, and the link runs from
    // there to the next quote: the first entry gives a%1Ab. A quote within a name is %22 in the
    // link and cannot end it early.
    std::string href = c.utf8Link.substr(9, c.utf8Link.find('"', 9) - 9);
    Document* doc = retrieve(("file://" + dir + "/" + href).c_str());
    // A message has no content file, so a link that leads nowhere stops here, before the body path
    // is read.
    ASSERT_NE(contentFile(doc), nullptr) << href;
    EXPECT_EQ(WorkArea::read(doc->bodyPath), c.name);
    releaseDocument(doc);
  }
  EXPECT_TRUE(area.workFiles().empty());
}

// A full work disk is said as such: a listing whose write finds no room,
// a saved response whose copy fails with less room than its body; with
// room, the copy's failure is the missing file it was.
TEST_F(RetrievalTest, AFullWorkDiskIsNamed) {
  std::string dir = area.files() + "listed";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  WorkArea::write(dir + "/a.txt", "a");
  std::string body = area.files() + "b.bin", header = area.files() + "h.hed";
  WorkArea::write(body, "saved body");
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n");
  const std::string saved = "ngres://" + body + "?" + header;
  area.script("failing-copy", "exit 1");
  // The listing makes two writes, first the page and then its header file, and failWrite picks
  // which of them finds no room. For the copy, free space decides the message: the body has 10
  // bytes, and with 4096 bytes free the disk is called full, while with 4106 it is not and the
  // file counts as missing.
  const struct {
    const char* what;
    std::string url;
    int failWrite;      // hostFailWriteAt, 0: none
    int64_t freeBytes;  // hostFakeFreeBytes
    const char* comspec;  // null: the test's own copy
    int message;
  } cases[] = {
      {"the listing's page finds no room", "file://" + dir, 1, -1, nullptr, kMessageDiskFull},
      {"its header file finds none", "file://" + dir, 2, -1, nullptr, kMessageDiskFull},
      {"a copy fails, less room than the body", saved, 0, 4096, "failing-copy", kMessageDiskFull},
      {"a copy fails with room", saved, 0, 4096 + 10, "failing-copy", kMessageFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.comspec) setenv("COMSPEC", (area.bin() + c.comspec).c_str(), 1);
    hostFailWriteAt(c.failWrite);
    hostFakeFreeBytes(c.freeBytes);
    Document* doc = retrieve(c.url.c_str());
    // All three are put back before anything is checked, so neither the checks nor the next row
    // run with a full disk or the failing copy.
    hostFakeFreeBytes(-1);
    hostFailWriteAt(0);
    area.fakeComspec();
    EXPECT_EQ(doc, messageDocument(c.message));
    EXPECT_TRUE(area.workFiles().empty());
  }
}

TEST_F(RetrievalTest, LocalFileFailures) {
  // The name alone has as many letters as the path buffer has bytes, so it cannot fit with the
  // directory in front of it.
  std::string deep = "file://" + area.files() + std::string(kHostPathField, 'd') + ".htm";
  ASSERT_EQ(mkfifo((area.files() + "fifo.htm").c_str(), 0600), 0);
  struct {
    std::string url;
    int message;
  } cases[] = {
      {"file://" + area.files() + "missing.htm", kMessageFileNotFound},
      {"file:relative.htm", kMessageFileNotFound},
      {deep, kMessageNameTooLong},
      {"file://" + area.files() + "fifo.htm", kMessageFileNotFound},  // no writer: would block
      {"file:///dev/zero", kMessageFileNotFound},                     // would never end
  };
  // The files are told apart by what they are, not by whether they exist: a pipe and a device are
  // there, yet they get the same message as a missing file. A retrieval that tried to read them
  // would hang the test instead of failing it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(retrieve(c.url.c_str()), messageDocument(c.message));
    EXPECT_TRUE(area.workFiles().empty());
  }
}

TEST_F(RetrievalTest, SavedResponse) {
  std::string body = area.files() + "b.bin", header = area.files() + "h.hed";
  WorkArea::write(body, "saved body");
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
                          "X-Real-URI: http://h/orig.txt\r\n");
  // The body comes before the question mark, the header file after it. The name b.bin has no
  // extension rule, so the text kind comes from the saved Content-Type, and the address shown is
  // the one saved as X-Real-URI, not the ngres URL.
  std::string url = "ngres://" + body + "?" + header;
  Document* doc = retrieve(url.c_str());
  ASSERT_EQ(doc->kind, kTextDocument);
  EXPECT_STREQ(doc->url, "http://h/orig.txt");
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "saved body");
  EXPECT_TRUE(WorkArea::exists(header));  // read where it is
  releaseDocument(doc);
  // The document had a copy of the body in the work directory. Releasing it removes that copy and
  // leaves the user's two files alone.
  EXPECT_TRUE(WorkArea::exists(body));
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(RetrievalTest, SavedResponseFailures) {
  std::string header = area.files() + "h.hed";
  std::string fifo = area.files() + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WorkArea::write(header, "HTTP/1.0 200 OK\r\n");
  std::string longName = area.files() + std::string(kPathMax, 'n');
  // Where the header part is the one at fault, the existing header file is also given as the body,
  // so nothing else can cause the message. A missing question mark, a missing body and a pipe on
  // either side count as not found; a name over kPathMax is told apart as too long.
  struct {
    std::string url;
    int message;
  } cases[] = {
      {"ngres://" + area.files() + "b.bin", kMessageFileNotFound},
      {"ngres://" + area.files() + "missing?" + header, kMessageFileNotFound},
      {"ngres://" + longName + "?" + header, kMessageNameTooLong},
      {"ngres://" + header + "?" + longName, kMessageNameTooLong},
      {"ngres://" + fifo + "?" + header, kMessageFileNotFound},
      {"ngres://" + header + "?" + fifo, kMessageFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(retrieve(c.url.c_str()), messageDocument(c.message));
    EXPECT_TRUE(area.workFiles().empty());
  }
}

// After any sequence of loads and releases, the work directory holds
// exactly the files of the live documents.
TEST_F(RetrievalTest, WorkDirectoryHoldsOnlyLiveDocuments) {
  area.fakeSiftAndConverter();
  std::string page = area.files() + "p.htm";
  WorkArea::write(page, "<a href=x>x</a>");
  std::string local = "file://" + page;
  std::vector<Document*> live;
  // Joins the files of the live documents and compares the sets exactly, so a leftover file fails
  // the check, and so does one removed while its document still needs it.
  auto check = [&] {
    std::set<std::string> expected;
    for (Document* d : live) expected.merge(filesOf(d));
    EXPECT_EQ(area.workFiles(), expected);
  };
  // In the second round both fetches fail with status 2, so message documents are mixed in with
  // the others and have to add no files.
  const char* statuses[] = {"0", "2", "1", "0"};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n", "<p>x</p>", statuses[round]);
    live.push_back(retrieve("http://h/"));
    check();
    live.push_back(retrieve(local.c_str()));
    textRendering(live.back());
    check();
    live.push_back(retrieve("http://h/a.txt"));
    // The third document from the end is the one fetched first in this round. Any file its
    // rendering makes has to show up in filesOf, or the check below fails.
    textRendering(live[live.size() - 3]);
    check();
    // A round adds three documents and drops one, so the index is in range and 8 are left at the
    // end. It moves through the kinds: the fetched page in round 0, a fetched text in round 1, a
    // local file in round 2, a fetched page again in round 3.
    releaseDocument(live[round]);
    live.erase(live.begin() + round);
    check();
  }
  for (Document* d : live) releaseDocument(d);
  EXPECT_TRUE(area.workFiles().empty());
}

}  // namespace

// A POST goes with its body in a file of its own, byte for byte, and its
// type; the file goes when the fetch is done.
TEST_F(RetrievalTest, PostSendsItsBodyFile) {
  reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", "answer");
  char bytes[] = "a=1&b=%E6\r\n\x00z";
  // The body has a zero byte in the middle, so its length is given by the array's size less the
  // terminator; a string length would stop before the z.
  PostBody body{const_cast<char*>("multipart/form-data; boundary=B"), bytes, sizeof bytes - 1};
  HistoryItem* item = makePostItem("http://h/form", nullptr, &body);
  // Called directly, since the fixture's retrieve makes items without a body.
  Document* doc = retrieveItem(item, 0);
  releaseHistoryItem(item);
  ASSERT_EQ(doc->kind, kTextDocument);
  std::string w = area.work();
  // The method, the body file and the type stand between the URI and the response files, and a
  // POST without a referrer or proxy still names no request header file.
  EXPECT_EQ(seen("order.seen"), "URI: http://h/form\r\nRequest-Method: POST\r\nRequest-Body: " + w +
                                    "__POST__\r\nRequest-Content-Type: multipart/form-data; boundary=B\r\n"
                                    "Response-Entity-Body: " + w + "_TB_AA.AAA\r\nResponse-Header: " + w +
                                    "__RES___\r\nError-Output: " + w + "__ERR___\r\n"
                                    "Certificate-Output: " + w + "__CERT__\r\n");
  // Built with an explicit length for the same reason, so the bytes after the zero are compared
  // too.
  EXPECT_EQ(seen("post.seen"), std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(area.workFiles(), filesOf(doc)) << "the body file is gone with the order";
  releaseDocument(doc);
}
