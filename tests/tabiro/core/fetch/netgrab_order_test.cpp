// The conversation with netgrab end to end on paper: an order the
// browser writes, read by netgrab's own reader, names every field the
// browser meant (a misspelt name would be ignored there, and the fetch
// would go without it).
#include "tabiro/core/fetch/netgrab_order.h"

#include <gtest/gtest.h>

#include <string>

#include "companions/netgrab/order.h"
#include "platform/work_names.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/work_area_helper.h"

namespace {

const char kPin[] = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// Reads an order file as it is constructed and frees the order as it goes out of scope, so the
// strings reached through order may be used just while the object lives. A failed assertion prints
// why.
struct ReadBack {
  Order order;
  NetgrabMessage why = kMsgTransfer;
  int result = -1;
  ReadBack(const std::string& path) { result = readOrder(path.c_str(), &order, &why); }
  ~ReadBack() { freeOrder(&order); }
};

// Order lines end in CR LF, so counting line feeds gives the number of fields.
size_t lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(NetgrabOrderRoundTrip, EveryFieldTheBrowserWritesNetgrabReads) {
  WorkArea area;
  // The -j option is what brings a cookie file and a note file into the order; PlainGet sets no
  // options and finds both pointers null.
  setStringSetting(kFetchOptions, "-q -j %D/cookies.txt");
  setStringSetting(kProxyHost, "proxy.local");
  generalSettings().words[0] = 3128;
  char bytes[] = "a=1&b=2";
  // The size leaves out the terminating zero of the array, so the body is the 7 bytes of a=1&b=2.
  PostBody post{const_cast<char*>("application/x-www-form-urlencoded"), bytes, sizeof bytes - 1};
  HistoryItem* item = makePostItem("http://h/form?x", "http://h/page", &post);
  std::string w = area.work();
  std::string orderPath = w + "__ORDER_", body = w + "_TB_AA.AAA";
  ASSERT_TRUE(writeFetchOrder(item, 0, body.c_str(), orderPath.c_str(), kPin, "Basic"));
  // The order and the files it names are complete on disk by now, so the item can go before they
  // are read back.
  releaseHistoryItem(item);

  ReadBack r(orderPath);
  ASSERT_EQ(r.result, 0) << r.why;
  const Order& o = r.order;
  EXPECT_STREQ(o.uri, "http://h/form?x");
  EXPECT_EQ(o.bodyPath, body);
  EXPECT_EQ(std::string(o.headerPath), w + "__RES___");
  EXPECT_EQ(std::string(o.errorPath), w + "__ERR___");
  EXPECT_EQ(std::string(o.certificatePath), w + "__CERT__");
  EXPECT_STREQ(o.proxy, "proxy.local");
  EXPECT_EQ(o.proxyPort, 3128u);
  EXPECT_EQ(o.method, kMethodPost);
  EXPECT_EQ(std::string(o.requestBodyPath), w + "__POST__");
  EXPECT_EQ(WorkArea::read(o.requestBodyPath), "a=1&b=2");
  EXPECT_STREQ(o.requestBodyType, "application/x-www-form-urlencoded");
  EXPECT_STREQ(o.pinnedKey, kPin);
  EXPECT_EQ(o.loginScheme, kLoginBasic);
  EXPECT_EQ(std::string(o.sessionCookiePath), w + "__COOK__");
  ASSERT_NE(o.notePath, nullptr);
  EXPECT_EQ(std::string(o.notePath), w + kFetchNoteName);
  ASSERT_NE(o.requestHeaderPath, nullptr);
  curl_slist* headers = nullptr;
  NetgrabMessage why = kMsgTransfer;
  ASSERT_EQ(readRequestHeaders(o.requestHeaderPath, &headers, &why), 0);
  ASSERT_NE(headers, nullptr);
  // The referring page is on the target's own host, so its URL goes whole, path included.
  EXPECT_STREQ(headers->data, "Referer: http://h/page");
  curl_slist_free_all(headers);
  // One line per field of the table: each written once, none unknown.
  EXPECT_EQ(lines(WorkArea::read(orderPath)), size_t(kNetgrabFieldCount));
}

// The least order: a GET with no proxy, pin, login or cookies.
TEST(NetgrabOrderRoundTrip, PlainGet) {
  WorkArea area;
  HistoryItem* item = makeHistoryItem("http://h/", nullptr);
  std::string orderPath = area.work() + "__ORDER_";
  ASSERT_TRUE(writeFetchOrder(item, 0, (area.work() + "b").c_str(), orderPath.c_str(), nullptr,
                              nullptr));
  releaseHistoryItem(item);
  ReadBack r(orderPath);
  ASSERT_EQ(r.result, 0) << r.why;
  // Fields with no line in the order keep the reader's defaults: GET, the default proxy port, any
  // login scheme, and null for the strings.
  EXPECT_EQ(r.order.method, kMethodGet);
  EXPECT_EQ(r.order.proxy, nullptr);
  EXPECT_EQ(r.order.proxyPort, kNetgrabDefaultProxyPort);
  EXPECT_EQ(r.order.loginScheme, kLoginAny);
  EXPECT_EQ(r.order.pinnedKey, nullptr);
  EXPECT_EQ(r.order.requestHeaderPath, nullptr);
  EXPECT_EQ(r.order.sessionCookiePath, nullptr);
  EXPECT_EQ(r.order.notePath, nullptr);
}
