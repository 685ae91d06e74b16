// Order files and request header files as the browser writes them: text
// mode, so CR LF on disk.
#include "companions/netgrab/order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companions/netgrab/mini_http.h"

namespace {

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
    NetgrabMessage why = kMsgTransfer;
    ASSERT_EQ(readOrder(path.c_str(), &order, &why), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(why, c.why) << c.name;
      EXPECT_EQ(order.fields, nullptr) << c.name;
      continue;
    }
    EXPECT_STREQ(order.uri, c.uri) << c.name;
    EXPECT_STREQ(order.proxy, c.proxy) << c.name;
    EXPECT_EQ(order.proxyPort, c.port) << c.name;
    EXPECT_STREQ(order.requestHeaderPath, c.requestHeader) << c.name;
    freeOrder(&order);
  }
}

TEST(ReadOrder, MissingFileAndTooManyFields) {
  TempDir dir;
  Order order;
  NetgrabMessage why = kMsgTransfer;
  EXPECT_EQ(readOrder(dir.path("none").c_str(), &order, &why), -1);
  EXPECT_EQ(why, kMsgOrderUnreadable);
  std::string text = "URI: u\r\nResponse-Entity-Body: b\r\nResponse-Header: r\r\n";
  for (int i = 0; i < 30; ++i) text += "X-" + std::to_string(i) + ": v\r\n";
  writeBytes(dir.path("big"), text);
  EXPECT_EQ(readOrder(dir.path("big").c_str(), &order, &why), -1);
  EXPECT_EQ(why, kMsgOrderSyntax);
}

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
  writeBytes(path, std::string("Referer: a\0b\r\n", 15));
  curl_slist* headers = nullptr;
  NetgrabMessage why = kMsgTransfer;
  EXPECT_EQ(readRequestHeaders(path.c_str(), &headers, &why), -1);
  EXPECT_EQ(headers, nullptr);
}

TEST(ReadRequestHeaders, MissingFileIsReported) {
  TempDir dir;
  curl_slist* headers = nullptr;
  NetgrabMessage why = kMsgTransfer;
  EXPECT_EQ(readRequestHeaders(dir.path("none").c_str(), &headers, &why), -1);
  EXPECT_EQ(why, kMsgRequestHeaderUnreadable);
}

}  // namespace
