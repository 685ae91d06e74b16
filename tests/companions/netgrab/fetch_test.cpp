// The fetch against a real socket: what is sent, what lands in the two
// files, and the exit status, for the paths the browser depends on.
#include "companions/netgrab/fetch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <string>

#include "companions/netgrab/mini_http.h"
#include "platform/file.h"

namespace {

const char kGzip[] =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff\xcb\x48\xcd\xc9\xc9\x57\x48\xaf"
    "\xca\x2c\x50\x28\xcf\x2f\xca\x49\xe1\xca\x18\x15\x18\x15\x18\x7c\x02\x00"
    "\xc1\x68\x0e\x06\xa8\x02\x00\x00";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The headers must be empty or end in CRLF, because Content-Length is joined straight on to them.
// A body of "<p>hi</p>" gives Content-Length: 9.
std::string answer(const std::string& status, const std::string& headers,
                   const std::string& body) {
  return "HTTP/1.0 " + status + "\r\n" + headers + "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The site every test talks to.
std::string site(const std::string& target) {
  // Targets are compared as they stand in the request line, with nothing decoded. One that is not
  // listed gets the 500 at the end, so a wrongly built URL shows up as a wrong status.
  if (target == "/page") return answer("200 OK", "Content-Type: text/html\r\n", "<p>hi</p>");
  if (target == "/a") return answer("302 Found", "Location: /b\r\n", "moved a");
  if (target == "/b") return answer("301 Moved", "Location: /page\r\n", "moved b");
  if (target == "/missing") return answer("404 Not Found", "", "no such page");
  if (target == "/to-file")
    return answer("302 Found", "Location: file:///etc/passwd\r\n", "see file");
  if (target == "/loop") return answer("302 Found", "Location: /loop\r\n", "");
  // The data holds zero bytes, the first of them in fourth place, so a length taken by strlen
  // would be 3. sizeof less the closing null gives the whole of it.
  if (target == "/gzip")
    return answer("200 OK", "Content-Encoding: gzip\r\nContent-Type: text/plain\r\n",
                  std::string(kGzip, sizeof kGzip - 1));
  if (target == "/big") return answer("200 OK", "", std::string(100000, 'x'));
  // The literal is split after \x1a because a hex escape takes in all the hex digits that follow,
  // and the b would become part of it.
  if (target == "/spoof")
    return answer("200 OK", "X-Real-URI: http://evil.example/\r\nX-Odd: a\x1a" "b\r\n", "s");
  if (target == "/a%20b%82%A0") return answer("200 OK", "", "encoded");
  // Only a client that takes this server for a proxy sends a whole URL as its target. The .invalid
  // name does not resolve, so no direct connection can reach this answer.
  if (target == "http://far.invalid/via") return answer("200 OK", "", "from proxy");
  // The answer is 401 even to a right login. Tests that log in therefore end in kStatusOtherHttp
  // and judge by the requests the server kept.
  if (target == "/protected")
    return answer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"r\"\r\n", "login");
  if (target == "/go-home") return answer("302 Found", "Location: /protected\r\n", "");
  if (target == "/set-cookie")
    return answer("200 OK", "Set-Cookie: keep=k1; Max-Age=3600; Path=/\r\n", "set");
  if (target == "/digest")
    return answer("401 Unauthorized",
                  "WWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", qop=\"auth\"\r\n", "");
  // These two replies are written out raw, since answer() would give them a status line and a
  // length.
  if (target == "/http09") return "just text, no status line\n";
  if (target == "/huge-header")
    return "HTTP/1.0 200 OK\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\nbody";
  return answer("500 Odd", "", "unexpected " + target);
}

// One server, order and option set serve all the fetches of a test. What a row sets in order_ or
// options_ stays for the next row, so loops set again whatever they vary, and the server's list of
// requests keeps growing.
class FetchTest : public ::testing::Test {
 protected:
  // curl's global setup must come before the first handle is made, and is undone once after the
  // last test of the suite.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  static void TearDownTestSuite() { curl_global_cleanup(); }

  NetgrabStatus fetch(const std::string& uri, FetchSession* session = nullptr) {
    // The order holds bare pointers, so the URL is copied into a member that outlives the call.
    // All three pointers are taken afresh at each call, which lets a test assign body_ or head_
    // between fetches.
    uri_ = uri;
    order_.uri = uri_.c_str();
    order_.bodyPath = body_.c_str();
    order_.headerPath = head_.c_str();
    options_.quiet = true;
    return runFetch(order_, options_, login_, false, &report_, session);
  }

  // The fetches after this log in; the credentials live as long as the test.
  void logIn(const char* user, const char* password) {
    // Until this has run login_ is null and runFetch gets no login. snprintf cuts a value that is
    // too long and still ends it with a null.
    snprintf(credentials_.user, sizeof credentials_.user, "%s", user);
    snprintf(credentials_.password, sizeof credentials_.password, "%s", password);
    login_ = &credentials_;
  }

  // An empty string stands for no request, so a test that looks for a header then fails its check
  // instead of reading past an empty list.
  std::string lastRequest() {
    std::vector<std::string> all = server_.requests();
    return all.empty() ? std::string() : all.back();
  }

  std::string firstRequest() {
    std::vector<std::string> all = server_.requests();
    return all.empty() ? std::string() : all[0];
  }

  // The order of these members matters: body_ and head_ are built by asking dir_ for paths, so
  // dir_ has to be declared before them.
  MiniHttp server_{site};
  TempDir dir_;
  std::string uri_, body_ = dir_.path("body"), head_ = dir_.path("__RES___");
  Order order_;
  NetgrabOptions options_;
  FetchReport report_;
  Credentials credentials_;
  const Credentials* login_ = nullptr;
};

// The header file gets the fetched URL as X-Real-URI right after the status line, and stops
// without the blank line that ends a header on the wire.
TEST_F(FetchTest, PlainPageWritesHeadInTextModeAndBodyAsIs) {
  EXPECT_EQ(fetch(server_.base() + "/page"), kStatusOk);
  EXPECT_EQ(readBytes(body_), "<p>hi</p>");
  EXPECT_EQ(readBytes(head_), "HTTP/1.0 200 OK\r\nX-Real-URI: " + server_.base() +
                                  "/page\r\nContent-Type: text/html\r\n"
                                  "Content-Length: 9\r\n");
  EXPECT_FALSE(report_.hasMessage);
}

// The way is /a, /b, /page, hence three requests. The bodies "moved a" and "moved b" and the
// Location lines of the first two answers must leave no trace in either file.
TEST_F(FetchTest, RedirectsEndWithTheFinalUrlHeadAndBodyOnly) {
  EXPECT_EQ(fetch(server_.base() + "/a"), kStatusOk);
  EXPECT_EQ(readBytes(body_), "<p>hi</p>");
  std::string head = readBytes(head_);
  EXPECT_EQ(head.find("HTTP/1.0 200 OK\r\nX-Real-URI: " + server_.base() + "/page\r\n"), 0u)
      << head;
  EXPECT_EQ(head.find("Location"), std::string::npos) << head;
  EXPECT_EQ(server_.requests().size(), 3u);
}

// A 404 changes the exit status only; both files are written as for a good page.
TEST_F(FetchTest, OtherStatusKeepsTheServersPage) {
  EXPECT_EQ(fetch(server_.base() + "/missing"), kStatusOtherHttp);
  EXPECT_EQ(readBytes(body_), "no such page");
  EXPECT_EQ(readBytes(head_).find("HTTP/1.0 404 Not Found\r\n"), 0u);
}

// The 302 itself becomes the result: its own body and header are kept, X-Real-URI names the page
// that redirected, and the message tells why the fetch went no further.
TEST_F(FetchTest, RedirectToFileSchemeIsNotFollowed) {
  EXPECT_EQ(fetch(server_.base() + "/to-file"), kStatusOtherHttp);
  EXPECT_EQ(readBytes(body_), "see file");
  EXPECT_EQ(readBytes(head_).find("HTTP/1.0 302 Found\r\nX-Real-URI: " + server_.base() +
                                  "/to-file\r\n"),
            0u);
  EXPECT_TRUE(report_.hasMessage);
  EXPECT_EQ(report_.message, kMsgRedirectNotFollowed);
}

TEST_F(FetchTest, RedirectLoopStopsAfterTheBound) {
  EXPECT_EQ(fetch(server_.base() + "/loop"), kStatusTransfer);
  EXPECT_EQ(report_.message, kMsgTooManyRedirects);
  // The first request is not a redirect, so the server sees one more than the bound.
  EXPECT_EQ(server_.requests().size(), size_t(kMaxRedirects + 1));
}

TEST_F(FetchTest, GzipBodyIsDecodedAndItsHeadersDropped) {
  EXPECT_EQ(fetch(server_.base() + "/gzip"), kStatusOk);
  // The 17 bytes of the line, 40 times, make 680 decoded bytes. Content-Encoding and
  // Content-Length described the packed form, and would mislead a reader of the plain body if they
  // stayed in the header file.
  EXPECT_EQ(readBytes(body_), repeat("hello gzip world\n", 40));
  EXPECT_EQ(readBytes(head_), "HTTP/1.0 200 OK\r\nX-Real-URI: " + server_.base() +
                                  "/gzip\r\nContent-Type: text/plain\r\n");
  EXPECT_NE(firstRequest().find("Accept-Encoding: "), std::string::npos);
}

// The first 1000 of the 100000 bytes stay in the file, and the header is written all the same, so
// the part that came can still be shown.
TEST_F(FetchTest, BodyOverTheLimitIsCutAndSaysSo) {
  options_.maxBody = 1000;
  EXPECT_EQ(fetch(server_.base() + "/big"), kStatusBodyCut);
  EXPECT_EQ(readBytes(body_), std::string(1000, 'x'));
  EXPECT_EQ(readBytes(head_).find("HTTP/1.0 200 OK\r\n"), 0u);
}

// The limit is inclusive: a body of exactly 100000 bytes is not reported as cut.
TEST_F(FetchTest, BodyAtTheLimitIsWhole) {
  options_.maxBody = 100000;
  EXPECT_EQ(fetch(server_.base() + "/big"), kStatusOk);
  EXPECT_EQ(readBytes(body_).size(), 100000u);
}

TEST_F(FetchTest, ServerCannotPlantItsOwnRealUriOrEndTheTextEarly) {
  EXPECT_EQ(fetch(server_.base() + "/spoof"), kStatusOk);
  // Of the two X-Real-URI lines only netgrab's own is left, and the 0x1A byte has become a blank,
  // because a reader in text mode may take that byte for the end of the file.
  EXPECT_EQ(readBytes(head_), "HTTP/1.0 200 OK\r\nX-Real-URI: " + server_.base() +
                                  "/spoof\r\nX-Odd: a b\r\nContent-Length: 1\r\n");
}

TEST_F(FetchTest, BlanksAndHighBytesArePercentEncoded) {
  // The blank becomes %20 and the two high bytes %82 and %A0, while the slash stays. The site
  // knows only the encoded target, so a raw one would end in the 500.
  EXPECT_EQ(fetch(server_.base() + "/a b\x82\xa0"), kStatusOk);
  EXPECT_EQ(readBytes(body_), "encoded");
  EXPECT_EQ(firstRequest().find("GET /a%20b%82%A0 HTTP/1.1\r\n"), 0u);
}

TEST_F(FetchTest, RequestHeaderFileLinesAreSentAndUserAgentSet) {
  std::string req = dir_.path("__REQ___.HED");
  writeBytes(req, "Referer: http://from.example/x\r\nPragma: no-cache\r\n");
  order_.requestHeaderPath = req.c_str();
  snprintf(options_.userAgent, sizeof options_.userAgent, "Test Agent/1");
  EXPECT_EQ(fetch(server_.base() + "/page"), kStatusOk);
  std::string sent = firstRequest();
  EXPECT_NE(sent.find("\r\nReferer: http://from.example/\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nPragma: no-cache\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nUser-Agent: Test Agent/1\r\n"), std::string::npos) << sent;
}

// Gives one entry per request, with "-" where the header is absent, so that positions in the
// result match positions in the list of requests.
std::vector<std::string> referers(const std::vector<std::string>& requests) {
  std::vector<std::string> out;
  for (const std::string& r : requests) {
    size_t at = r.find("\r\nReferer: ");
    // The match begins at the CRLF before the name, and that CRLF with "Referer: " is 11
    // characters long, so the value starts at 11. The search for the closing CRLF starts at 2, or
    // it would find the opening one again.
    out.push_back(at == std::string::npos ? "-" : r.substr(at + 11, r.find("\r\n", at + 2) - at - 11));
  }
  return out;
}

// The Referer is judged again at every hop against where the hop goes: a
// redirect to another host gets the page's origin only, back home the
// whole URL (never its login or fragment), and nothing goes from https.
TEST_F(FetchTest, RefererIsJudgedAtEveryHop) {
  // A second server on another port plays the foreign host. Its /away leads back to the first
  // server, and its other targets behave like the shared site.
  MiniHttp other([this](const std::string& target) {
    return target == "/away" ? answer("302 Found", "Location: " + server_.base() + "/page\r\n", "")
                             : site(target);
  });
  std::string home = server_.base();
  struct Case {
    std::string referer, uri;
    std::vector<std::string> here, there;  // Referer per request, "-" for none
  };
  const Case cases[] = {
      {"http://u:pw@" + home.substr(7) + "/from?t=1#f", home + "/page", {home + "/from?t=1"}, {}},
      {home + "/from?t=1", other.base() + "/away", {home + "/from?t=1"}, {home + "/"}},
      {home + "/from?t=1", home + "/a", {home + "/from?t=1", home + "/from?t=1", home + "/from?t=1"},
       {}},
      {"https://" + home.substr(7) + "/from", home + "/page", {"-"}, {}},
      {"file:///home/u/page.html", home + "/page", {"-"}, {}},
  };
  std::string req = dir_.path("__REQ___.HED");
  // The servers keep their requests for the whole test, so these mark where a row's own begin. The
  // first row leaves one request here, and the second is then compared from index 1 on.
  size_t seenHere = 0, seenThere = 0;
  for (const Case& c : cases) {
    writeBytes(req, "Referer: " + c.referer + "\r\nPragma: no-cache\r\n");
    order_.requestHeaderPath = req.c_str();
    EXPECT_EQ(fetch(c.uri), kStatusOk) << c.uri;
    std::vector<std::string> all = server_.requests();
    std::vector<std::string> here = referers(all), there = referers(other.requests());
    EXPECT_EQ(std::vector<std::string>(here.begin() + seenHere, here.end()), c.here) << c.referer;
    EXPECT_EQ(std::vector<std::string>(there.begin() + seenThere, there.end()), c.there)
        << c.referer;
    // In these rows the last hop ends at this server, so its newest request shows that the other
    // header lines outlast redirects and a withheld Referer.
    EXPECT_NE(all.back().find("\r\nPragma: no-cache\r\n"), std::string::npos) << all.back();
    seenHere = here.size();
    seenThere = there.size();
  }
}

TEST_F(FetchTest, InjectedHeaderLineRefusesTheWholeFetch) {
  std::string req = dir_.path("__REQ___.HED");
  // The carriage return has no line feed after it, so it sits inside the line, where a server
  // could take it for a line end and read a second header. The order is refused before anything is
  // sent, with no attempt to mend the line.
  writeBytes(req, "Referer: http://a/\rX-Injected: 1\r\n");
  order_.requestHeaderPath = req.c_str();
  EXPECT_EQ(fetch(server_.base() + "/page"), kStatusBadOrder);
  EXPECT_EQ(report_.message, kMsgBadRequestHeaderLine);
  EXPECT_TRUE(server_.requests().empty());
}

// loopbackViaProxy is left at its default here: it concerns targets on this machine, and
// far.invalid is not one.
TEST_F(FetchTest, OrderProxyIsAskedForTheWholeUrl) {
  order_.proxy = "127.0.0.1";
  order_.proxyPort = unsigned(server_.port());
  EXPECT_EQ(fetch("http://far.invalid/via"), kStatusOk);
  EXPECT_EQ(readBytes(body_), "from proxy");
  EXPECT_EQ(firstRequest().find("GET http://far.invalid/via HTTP/1.1\r\n"), 0u);
}

// Which way a fetch of this machine's server goes, told by the request
// line the one server sees: a proxy gets the whole URL, the server the
// path. The server stands in for the proxy too; port 9 is a dead one.
struct ProxyCase {
  const char* name;
  // Entries a row leaves out are null, and the loop that sets the variables stops at the first
  // null.
  const char* environment[3];  // NAME=VALUE; PROXY and DEAD become the two proxies
  // The second flag only changes the port of the order's proxy to the dead one, so it has no
  // effect unless the first is set.
  bool orderProxy, orderProxyDead;
  bool loopbackViaProxy;       // -L
  const char* host;
  bool viaProxy;
};

// A fetch that wrongly goes to a dead proxy leaves no request at all and fails the count. Where
// the proxy is live, both routes reach the same server and only the request line tells them apart.
const ProxyCase kProxyCases[] = {
    {"http_proxy without -L: loopback goes straight", {"http_proxy=DEAD"}, false, false, false,
     "127.0.0.1", false},
    {"localhost likewise", {"http_proxy=DEAD"}, false, false, false, "localhost", false},
    {"the order's proxy likewise", {}, true, true, false, "127.0.0.1", false},
    {"http_proxy with -L", {"http_proxy=PROXY"}, false, false, true, "127.0.0.1", true},
    {"all_proxy with -L", {"all_proxy=PROXY"}, false, false, true, "127.0.0.1", true},
    {"no_proxy naming the host", {"http_proxy=PROXY", "no_proxy=127.0.0.1"}, false, false, true,
     "127.0.0.1", false},
    {"NO_PROXY when no_proxy is unset", {"http_proxy=PROXY", "NO_PROXY=127.0.0.1"}, false,
     false, true, "127.0.0.1", false},
    {"no_proxy naming other hosts", {"http_proxy=PROXY", "no_proxy=example.org,localhost"},
     false, false, true, "127.0.0.1", true},
    {"no_proxy *", {"http_proxy=PROXY", "no_proxy= * "}, false, false, true, "127.0.0.1", false},
    {"no_proxy applies to the order's proxy", {"no_proxy=127.0.0.1"}, true, false, true,
     "127.0.0.1", false},
    {"the order's proxy before the environment's", {"http_proxy=DEAD", "all_proxy=DEAD"}, true,
     false, true, "127.0.0.1", true},
};

const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY",
                                       "HTTPS_PROXY", "no_proxy", "NO_PROXY"};

TEST_F(FetchTest, ProxiesFromTheOrderAndTheEnvironment) {
  const std::string proxy = server_.base(), dead = "http://127.0.0.1:9";
  for (const ProxyCase& c : kProxyCases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so that neither the row before nor the environment the tests were
    // started from decides the route.
    for (const char* name : kProxyVariables) unsetenv(name);
    for (const char* setting : c.environment) {
      if (!setting) break;
      std::string s = setting;
      // The split is at the first equals sign and keeps blanks, so "no_proxy= * " sets a star with
      // a blank on both sides.
      std::string name = s.substr(0, s.find('=')), value = s.substr(s.find('=') + 1);
      setenv(name.c_str(), value == "PROXY" ? proxy.c_str() : value == "DEAD" ? dead.c_str()
                                                                            : value.c_str(), 1);
    }
    order_.proxy = c.orderProxy ? "127.0.0.1" : nullptr;
    order_.proxyPort = c.orderProxyDead ? 9u : unsigned(server_.port());
    options_.loopbackViaProxy = c.loopbackViaProxy;
    size_t before = server_.requests().size();
    std::string url = "http://" + std::string(c.host) + ":" + std::to_string(server_.port()) + "/page";
    fetch(url);
    std::vector<std::string> seen = server_.requests();
    // The count must grow by exactly one before the newest request is looked at. Without that
    // check back() would read an empty list, or judge the request of an earlier row.
    ASSERT_EQ(seen.size(), before + 1) << report_.detail;
    std::string line = c.viaProxy ? "GET " + url + " HTTP/1.1\r\n" : "GET /page HTTP/1.1\r\n";
    EXPECT_EQ(seen.back().find(line), 0u) << seen.back();
  }
  // The environment belongs to the whole process, so settings left behind would steer the fetches
  // of later tests.
  for (const char* name : kProxyVariables) unsetenv(name);
}

TEST_F(FetchTest, SchemesOutsideTheRulesAreRefusedUnsent) {
  struct Case {
    const char* uri;
    const char* proxy;
    NetgrabMessage message;
  };
  // A proxy does not make gopher acceptable, while ftp is refused for want of one and gets a
  // message of its own.
  const Case cases[] = {
      {"file:///etc/passwd", nullptr, kMsgUnsupportedScheme},
      {"gopher://127.0.0.1/", "127.0.0.1", kMsgUnsupportedScheme},
      {"ftp://127.0.0.1/x", nullptr, kMsgFtpNeedsProxy},
  };
  for (const Case& c : cases) {
    order_.proxy = c.proxy;
    EXPECT_EQ(fetch(c.uri), kStatusBadOrder) << c.uri;
    EXPECT_EQ(report_.message, c.message) << c.uri;
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(FetchTest, UnwritableBodyOrHeaderFileIsATransferFailure) {
  body_ = dir_.path("no/such/dir/body");
  EXPECT_EQ(fetch(server_.base() + "/page"), kStatusTransfer);
  EXPECT_EQ(report_.message, kMsgBodyWrite);
  // The body path is made good again first, so that the header file is the only thing left to
  // fail.
  body_ = dir_.path("body");
  head_ = dir_.path("no/such/dir/__RES___");
  EXPECT_EQ(fetch(server_.base() + "/page"), kStatusTransfer);
  EXPECT_EQ(report_.message, kMsgHeaderWrite);
}

// A write that finds the disk full says so, for the body and the header.
TEST_F(FetchTest, AFullDiskIsNamed) {
  for (int write : {1, 2}) {  // the body's one write, then the header file's
    SCOPED_TRACE(write);
    hostFailWriteAt(write);
    EXPECT_EQ(fetch(server_.base() + "/page"), kStatusTransfer);
    // Shows that the fetch got as far as the write meant to fail. If the number or order of writes
    // changes, this check points to it.
    EXPECT_TRUE(hostWriteFailureFired());
    EXPECT_EQ(report_.message, kMsgDiskFull);
    hostFailWriteAt(0);
  }
}

// Like referers(), but the header name is kept in the entry, so a row can compare the whole line.
// Only the CRLF before it, 2 characters, is skipped.
std::vector<std::string> authorizations(const std::vector<std::string>& requests) {
  std::vector<std::string> out;
  for (const std::string& r : requests) {
    size_t at = r.find("\r\nAuthorization: ");
    out.push_back(at == std::string::npos ? "-" : r.substr(at + 2, r.find("\r\n", at + 2) - at - 2));
  }
  return out;
}

// A 401 is a response like any other (status 1, the header in the file);
// with a login the answer goes to the order's own host only.
TEST_F(FetchTest, LoginIsSentToTheOrdersHostAndNoOtherOne) {
  EXPECT_EQ(fetch(server_.base() + "/protected"), kStatusOtherHttp);
  EXPECT_NE(readBytes(head_).find("\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"),
            std::string::npos);
  // Without a login the challenge is not answered: one request, and no second try.
  EXPECT_EQ(authorizations(server_.requests()), std::vector<std::string>{"-"});

  logIn("u", "p");
  MiniHttp other([this](const std::string& target) {
    return target == "/away" ? answer("302 Found",
                                      "Location: " + server_.base() + "/protected\r\n", "")
                             : site(target);
  });
  struct Case {
    std::string uri;
    std::vector<std::string> here, there;  // Authorization lines per request
  };
  // The servers share an address and differ only in port, so the third row shows that another port
  // counts as another host: the order went to the other server, and the challenge met here stays
  // unanswered. In the first row the answer follows the redirect because it stays on one server.
  // /a meets no challenge, so no login is sent. Basic turns u:p into dTpw.
  const Case cases[] = {
      {server_.base() + "/go-home", {"-", "-", "Authorization: Basic dTpw"}, {}},
      {server_.base() + "/a", {"-", "-", "-"}, {}},
      {other.base() + "/away", {"-"}, {"-"}},
      {other.base() + "/protected", {}, {"-", "Authorization: Basic dTpw"}},
  };
  // The fetch without a login has already left a request on this server, so the count does not
  // start at 0.
  size_t seenHere = server_.requests().size(), seenThere = 0;
  for (const Case& c : cases) {
    fetch(c.uri);
    std::vector<std::string> here = authorizations(server_.requests());
    std::vector<std::string> there = authorizations(other.requests());
    EXPECT_EQ(std::vector<std::string>(here.begin() + seenHere, here.end()), c.here) << c.uri;
    EXPECT_EQ(std::vector<std::string>(there.begin() + seenThere, there.end()), c.there)
        << c.uri;
    seenHere = here.size();
    seenThere = there.size();
  }
}

// Answers curl will not take are failures of the transfer (7) with curl's
// own words, not a bad order (2) nor "out of memory".
TEST_F(FetchTest, AnswersCurlRefusesAreTransferFailuresWithTheirReason) {
  struct Case {
    const char* target;
    NetgrabMessage message;
    const char* detailPart;
  };
  // The first answer has no status line, which curl takes for HTTP/0.9 and refuses unless told
  // otherwise. The second has a header line of 1048576 bytes, far over the 100 KB that the message
  // names.
  const Case cases[] = {{"/http09", kMsgTransfer, "HTTP/0.9"},
                        {"/huge-header", kMsgHeaderTooLong, "> 100 KB"}};
  for (const Case& c : cases) {
    EXPECT_EQ(fetch(server_.base() + c.target), kStatusTransfer) << c.target;
    EXPECT_EQ(report_.message, c.message) << c.target;
    EXPECT_NE(std::string(report_.detail).find(c.detailPart), std::string::npos)
        << report_.detail;
  }
}

TEST_F(FetchTest, DigestChallengeIsAnswered) {
  logIn("u", "p");
  size_t seen = 0;
  // Both schemes need two requests, since a digest is computed from the nonce and that comes only
  // with the challenge.
  for (LoginScheme scheme : {kLoginAny, kLoginDigest}) {
    order_.loginScheme = scheme;
    EXPECT_EQ(fetch(server_.base() + "/digest"), kStatusOtherHttp);
    std::vector<std::string> all = authorizations(server_.requests());
    std::vector<std::string> sent(all.begin() + seen, all.end());
    seen = all.size();
    ASSERT_EQ(sent.size(), 2u) << scheme;
    EXPECT_EQ(sent[0], "-");
    // rfind from position 0 tests the start of the line only. What follows holds a value that the
    // client makes up for each answer, so it cannot be compared with fixed text.
    EXPECT_EQ(sent[1].rfind("Authorization: Digest username=\"u\", realm=\"r\", nonce=\"n1\"", 0),
              0u)
        << sent[1];
  }
}

// The scheme the browser saw in the challenge decides: Basic goes with the
// first request, so a login costs one request; without one curl asks first.
TEST_F(FetchTest, LoginSchemeDecidesWhetherTheServerIsAskedFirst) {
  logIn("u", "p");
  struct Case {
    LoginScheme scheme;
    const char* target;
    std::vector<std::string> sent;  // Authorization lines per request
  };
  // The number of entries is the number of requests. Basic saves the first round, and on /go-home
  // it goes with both hops because they stay on one host. With kLoginAny the server is asked
  // first, so the same page costs two. With kLoginDigest a Basic challenge ends the fetch after
  // one.
  const Case cases[] = {
      {kLoginBasic, "/protected", {"Authorization: Basic dTpw"}},
      {kLoginBasic, "/go-home", {"Authorization: Basic dTpw", "Authorization: Basic dTpw"}},
      {kLoginAny, "/protected", {"-", "Authorization: Basic dTpw"}},
      {kLoginDigest, "/protected", {"-"}},  // never Basic in the clear
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    order_.loginScheme = c.scheme;
    EXPECT_EQ(fetch(server_.base() + c.target), kStatusOtherHttp) << c.target;
    std::vector<std::string> sent = authorizations(server_.requests());
    EXPECT_EQ(std::vector<std::string>(sent.begin() + seen, sent.end()), c.sent)
        << c.target << " scheme " << c.scheme;
    seen = sent.size();
  }
}

TEST_F(FetchTest, RefusedConnectionIsReportedAsSuch) {
  // A port that was just free: nothing listens there any more.
  MiniHttp* gone = new MiniHttp(site);
  // The address is copied out before the delete, as the object cannot be asked afterwards. It is
  // on the heap so that it can go before the fetch starts.
  std::string base = gone->base();
  delete gone;
  EXPECT_EQ(fetch(base + "/page"), kStatusRefused);
  EXPECT_EQ(report_.message, kMsgRefused);
}

}  // namespace

namespace {

// A file renamed over the jar brings its own inode, so this tells a rewrite from an untouched jar
// even when the bytes are the same. It is 0 if the file is not there.
ino_t inodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A resident netgrab's cookies live in memory between orders: the jar is
// rewritten (a new file renamed over it) only when they change, and read
// again only when another program changed it.
TEST_F(FetchTest, ASessionWritesTheJarOnlyWhenItsCookiesChangeAndReadsAChangedOne) {
  FetchSession session;
  ASSERT_EQ(openFetchSession(&session, -1), 0);
  // The data directory does not exist yet; the first fetch has to make it before the jar can be
  // written.
  std::string jar = dir_.path("data/cookies.txt"), sessionJar = dir_.path("data/__COOKIE");
  snprintf(options_.cookieJar, sizeof options_.cookieJar, "%s", jar.c_str());
  order_.sessionCookiePath = sessionJar.c_str();
  // The server gives this cookie a Max-Age, so it belongs in the persistent jar and not among the
  // session cookies.
  EXPECT_EQ(fetch(server_.base() + "/set-cookie", &session), kStatusOk);
  EXPECT_NE(readBytes(jar).find("\tkeep\tk1"), std::string::npos) << readBytes(jar);
  ino_t written = inodeOf(jar);
  EXPECT_EQ(fetch(server_.base() + "/page", &session), kStatusOk);
  EXPECT_NE(lastRequest().find("Cookie: keep=k1\r\n"), std::string::npos) << lastRequest();
  EXPECT_EQ(inodeOf(jar), written) << "a jar that did not change is not written";
  // Another browser's netgrab writes the jar.
  std::string other = dir_.path("data/other");
  // The nonzero expiry field makes this a lasting cookie. Name, host and path are those of the one
  // in memory, so k2 has to take the place of k1 and not join it.
  writeBytes(other, "127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tkeep\tk2\n");
  // The rename gives the jar a new inode and its full contents in one step, so a half-written jar
  // is not seen.
  ASSERT_EQ(rename(other.c_str(), jar.c_str()), 0);
  EXPECT_EQ(fetch(server_.base() + "/page", &session), kStatusOk);
  EXPECT_NE(lastRequest().find("Cookie: keep=k2\r\n"), std::string::npos) << lastRequest();
  closeFetchSession(&session);
}
