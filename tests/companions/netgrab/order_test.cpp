// Order files and request header files as the browser writes them: text
// mode, so CR LF on disk.
#include "companions/netgrab/order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/netgrab/mini_http.h"

namespace {

// A null pointer means the field must be absent, since EXPECT_STREQ accepts null only against
// null. In refused rows the values after the reason are not compared.
struct OrderCase {
  const char* name;
  const char* text;
  int result;
  NetgrabMessage why;  // when refused
  const char* uri;
  const char* proxy;
  unsigned port;
  const char* requestHeader;
};

const OrderCase kOrders[] = {
    {"full", "URI: http://h/a\r\nResponse-Entity-Body: /w/_TB_AA.AAA\r\n"
             "Response-Header: /w/__RES___\r\nProxy: proxy.example\r\n"
             "Proxy-Port: 3128\r\nRequest-Header: /w/__REQ___.HED\r\n",
     0, kMsgTransfer, "http://h/a", "proxy.example", 3128, "/w/__REQ___.HED"},
    {"no proxy port", "URI: http://h/\r\nResponse-Entity-Body: b\r\n"
                      "Response-Header: r\r\nProxy: p\r\n",
     0, kMsgTransfer, "http://h/", "p", 8080, nullptr},
    {"any case, trailing blanks, no last line end",
     "uri: http://h/x   \r\nRESPONSE-ENTITY-BODY: b\r\nresponse-header: r", 0,
     kMsgTransfer, "http://h/x", nullptr, 8080, nullptr},
    {"folded URI", "URI: http://h/very\r\n /long\r\nResponse-Entity-Body: b\r\n"
                   "Response-Header: r\r\n",
     0, kMsgTransfer, "http://h/very/long", nullptr, 8080, nullptr},
    {"empty line ends the order", "URI: http://h/\r\nResponse-Entity-Body: b\r\n"
                                  "Response-Header: r\r\n\r\nProxy: ignored\r\n",
     0, kMsgTransfer, "http://h/", nullptr, 8080, nullptr},
    {"proxy port without proxy is unused", "URI: u\r\nResponse-Entity-Body: b\r\n"
                                           "Response-Header: r\r\nProxy-Port: 0\r\n",
     0, kMsgTransfer, "u", nullptr, 8080, nullptr},
    {"no body path", "URI: http://h/\r\nResponse-Header: r\r\n", -1,
     kMsgOrderMissingField, nullptr, nullptr, 0, nullptr},
    {"empty URI", "URI:\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n", -1,
     kMsgOrderMissingField, nullptr, nullptr, 0, nullptr},
    {"bad line", "URI: http://h/\r\nnot a field\r\nResponse-Entity-Body: b\r\n"
                 "Response-Header: r\r\n",
     -1, kMsgOrderSyntax, nullptr, nullptr, 0, nullptr},
    {"port too big", "URI: u\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n"
                     "Proxy: p\r\nProxy-Port: 65536\r\n",
     -1, kMsgBadProxyPort, nullptr, nullptr, 0, nullptr},
    {"port not a number", "URI: u\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n"
                          "Proxy: p\r\nProxy-Port: 80x\r\n",
     -1, kMsgBadProxyPort, nullptr, nullptr, 0, nullptr},
};

TEST(ReadOrder, ReadsTheFieldsOrSaysWhatIsWrong) {
  TempDir dir;
  for (const OrderCase& c : kOrders) {
    std::string path = dir.path("__ORDER_");
    writeBytes(path, c.text);
    Order order;
    // On success the reason is not examined; this starting value only makes sure that a refusal
    // has to set another one.
    NetgrabMessage why = kMsgTransfer;
    ASSERT_EQ(readOrder(path.c_str(), &order, &why), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(why, c.why) << c.name;
      // A refused order must not leave a URI that a caller could go on to fetch. The error path is
      // null here because none of these orders has an Error-Output field.
      EXPECT_EQ(order.uri, nullptr) << c.name;
      EXPECT_EQ(order.errorPath, nullptr) << c.name;
      // freeOrder is called after a refusal as well, since a refused order can still hold strings,
      // as the error path in the next test shows.
      freeOrder(&order);
      continue;
    }
    EXPECT_STREQ(order.uri, c.uri) << c.name;
    EXPECT_STREQ(order.proxy, c.proxy) << c.name;
    EXPECT_EQ(order.proxyPort, c.port) << c.name;
    EXPECT_STREQ(order.requestHeaderPath, c.requestHeader) << c.name;
    freeOrder(&order);
  }
}

// The fields of POST, the reason file, certificates and the session jar.
// A refused order still names its Error-Output so the reason reaches it.
TEST(ReadOrder, RequestAndReportFields) {
  // The three required fields are valid here, so a refusal can only come from the fields a case
  // adds.
  const std::string kBase = "URI: http://h/\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n";
  const char* kPin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  // The defaults describe a plain GET without login. Rows for refused orders can therefore stop
  // after the reason.
  struct Case {
    const char* name;
    std::string more;
    int result;
    NetgrabMessage why;
    RequestMethod method = kMethodGet;
    const char* body = nullptr;
    const char* type = nullptr;
    const char* pin = nullptr;
    LoginScheme scheme = kLoginAny;
  };
  // Without Request-Method the order is a GET, so a body or content type alone is refused, while a
  // POST without a body is accepted. A CR inside the content type would split a header line, so it
  // is refused rather than cut out. A pinned key must be one complete sha256 entry; a second one
  // after a semicolon is refused although curl itself takes such lists. Method and login scheme
  // names match in any case.
  const Case cases[] = {
      {"none: a GET", "", 0, kMsgTransfer, kMethodGet, nullptr, nullptr, nullptr},
      {"POST with body and type",
       "Request-Method: POST\r\nRequest-Body: /w/__POST__\r\n"
       "Request-Content-Type: multipart/form-data; boundary=--x\r\n",
       0, kMsgTransfer, kMethodPost, "/w/__POST__", "multipart/form-data; boundary=--x", nullptr},
      {"method in any case, no body", "request-method: post\r\n", 0, kMsgTransfer,
       kMethodPost, nullptr, nullptr, nullptr},
      {"explicit GET", "Request-Method: GET\r\n", 0, kMsgTransfer, kMethodGet, nullptr,
       nullptr, nullptr},
      {"pin", std::string("Pinned-Key: ") + kPin + "\r\n", 0, kMsgTransfer, kMethodGet,
       nullptr, nullptr, kPin},
      {"other method", "Request-Method: PUT\r\n", -1, kMsgBadMethod},
      {"body on a GET", "Request-Body: /w/__POST__\r\n", -1, kMsgBodyWithoutPost},
      {"type on a GET", "Request-Content-Type: text/plain\r\n", -1, kMsgBodyWithoutPost},
      {"type holding a CR", "Request-Method: POST\r\nRequest-Content-Type: a/b\rX-Evil: 1\r\n",
       -1, kMsgBadRequestHeaderLine},
      {"pin of another hash", "Pinned-Key: sha1//AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n", -1,
       kMsgBadPinnedKey},
      {"pin one digit short",
       "Pinned-Key: sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n", -1,
       kMsgBadPinnedKey},
      {"pin with a second key",
       std::string("Pinned-Key: ") + kPin + ";" + kPin + "\r\n", -1, kMsgBadPinnedKey},
      {"Basic login", "Login-Scheme: basic\r\n", 0, kMsgTransfer, kMethodGet, nullptr, nullptr,
       nullptr, kLoginBasic},
      {"Digest login", "Login-Scheme: Digest\r\n", 0, kMsgTransfer, kMethodGet, nullptr,
       nullptr, nullptr, kLoginDigest},
      {"a scheme curl is not told", "Login-Scheme: NTLM\r\n", -1, kMsgBadLoginScheme},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.path("__ORDER_");
    // The fields under test come last, so Error-Output has already been read when one of them is
    // refused.
    writeBytes(path, kBase + "Error-Output: /w/__ERR___\r\nCertificate-Output: /w/__CERT__\r\n"
                             "Session-Cookie-Jar: /w/__COOKIE\r\n" + c.more);
    Order order;
    NetgrabMessage why = kMsgTransfer;
    ASSERT_EQ(readOrder(path.c_str(), &order, &why), c.result) << c.name;
    // This is checked before the result is looked at, because the path has to survive a refusal
    // too. The URI, in contrast, is null after one.
    EXPECT_STREQ(order.errorPath, "/w/__ERR___") << c.name;
    if (c.result == 0) {
      EXPECT_EQ(order.method, c.method) << c.name;
      EXPECT_STREQ(order.requestBodyPath, c.body) << c.name;
      EXPECT_STREQ(order.requestBodyType, c.type) << c.name;
      EXPECT_STREQ(order.pinnedKey, c.pin) << c.name;
      EXPECT_EQ(order.loginScheme, c.scheme) << c.name;
      EXPECT_STREQ(order.certificatePath, "/w/__CERT__") << c.name;
      EXPECT_STREQ(order.sessionCookiePath, "/w/__COOKIE") << c.name;
    } else {
      EXPECT_EQ(why, c.why) << c.name;
      EXPECT_EQ(order.uri, nullptr) << c.name;
    }
    freeOrder(&order);
  }
}

TEST(ReadOrder, MissingFileAndTooManyFields) {
  TempDir dir;
  Order order;
  NetgrabMessage why = kMsgTransfer;
  // A file that cannot be opened has its own reason, apart from a file that is there but
  // malformed.
  EXPECT_EQ(readOrder(dir.path("none").c_str(), &order, &why), -1);
  EXPECT_EQ(why, kMsgOrderUnreadable);
  std::string text = "URI: u\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n";
  // With the three required fields this makes 33. The lines are well formed, so it is their number
  // that gets the order refused, with the syntax reason.
  for (int i = 0; i < 30; ++i) text += "X-" + std::to_string(i) + ": v\r\n";
  writeBytes(dir.path("big"), text);
  EXPECT_EQ(readOrder(dir.path("big").c_str(), &order, &why), -1);
  EXPECT_EQ(why, kMsgOrderSyntax);
}

// Copies the list's lines so they can be compared with a vector. A null list gives an empty
// vector, and the list itself still belongs to the caller.
std::vector<std::string> sent(curl_slist* headers) {
  std::vector<std::string> out;
  for (curl_slist* h = headers; h; h = h->next) out.push_back(h->data);
  return out;
}

TEST(ReadRequestHeaders, SendsGoodLinesAndRefusesTheFileForOneBadLine) {
  struct Case {
    const char* text;
    int result;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Referer: http://a/b\r\nPragma: no-cache\r\n", 0,
       {"Referer: http://a/b", "Pragma: no-cache"}},
      {"Referer: http://a/\x83\x65\r\n\r\nX-Empty:  \r\n", 0,
       {"Referer: http://a/\x83\x65", "X-Empty;"}},
      {"", 0, {}},
      {"Referer: a\rHost: evil\r\n", -1, {}},
      {"Pragma: no-cache\r\n folded\r\n", -1, {}},
      {"No colon here\r\n", -1, {}},
      {": no name\r\n", -1, {}},
      {"Bad Name: x\r\n", -1, {}},
  };
  TempDir dir;
  std::string path = dir.path("__REQ___.HED");
  for (const Case& c : cases) {
    writeBytes(path, c.text);
    // The list starts as null, which is also what curl_slist_free_all accepts when nothing was
    // added.
    curl_slist* headers = nullptr;
    NetgrabMessage why = kMsgTransfer;
    EXPECT_EQ(readRequestHeaders(path.c_str(), &headers, &why), c.result) << c.text;
    EXPECT_EQ(sent(headers), c.lines) << c.text;
    if (c.result) {
      EXPECT_EQ(why, kMsgBadRequestHeaderLine) << c.text;
    }
    curl_slist_free_all(headers);
  }
}

TEST(ReadRequestHeaders, NulInsideALineIsRefused) {
  TempDir dir;
  std::string path = dir.path("__REQ___.HED");
  // The explicit length keeps the NUL in the file; built from a plain C string, the text would end
  // after "Referer: a".
  writeBytes(path, std::string("Referer: a\0b\r\n", 15));
  curl_slist* headers = nullptr;
  NetgrabMessage why = kMsgTransfer;
  EXPECT_EQ(readRequestHeaders(path.c_str(), &headers, &why), -1);
  // A refusal leaves no list behind, so there is nothing to free here.
  EXPECT_EQ(headers, nullptr);
}

TEST(ReadRequestHeaders, MissingFileIsReported) {
  TempDir dir;
  curl_slist* headers = nullptr;
  NetgrabMessage why = kMsgTransfer;
  EXPECT_EQ(readRequestHeaders(dir.path("none").c_str(), &headers, &why), -1);
  // A missing file is told apart from a bad line, which has a reason of its own.
  EXPECT_EQ(why, kMsgRequestHeaderUnreadable);
}

}  // namespace
