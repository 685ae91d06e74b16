// Retrieval with the cache program: a scripted machine answers the cache
// interrupt, so the test sees every store and decides every look-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/retrieval.h"
#include "tabiro/core/work_area_helper.h"

namespace {

// The header is the text of the header file, read during the store because retrieval removes that
// file afterwards. The body is only the path it was given.
struct Stored {
  std::string url, header, body;
};

std::vector<Stored> gStored;
std::map<std::string, std::pair<std::string, std::string>> gCached;  // url: header, body

// Plays the cache program in registers: ax carries the function in and the result out, bx the URL,
// and si and di the header and body. A store passes paths in si and di, while a look-up passes
// buffers to be filled.
void cacheInterrupt(int, const Regs* in, Regs* out) {
  *out = *in;
  const char* url = reinterpret_cast<const char*>(in->bx);
  switch (in->ax) {
    case kCacheStore:
      gStored.push_back({url, WorkArea::read(reinterpret_cast<const char*>(in->si)),
                         reinterpret_cast<const char*>(in->di)});
      break;
    case kCacheLookUp: {
      auto hit = gCached.find(url);
      // The comparison gives 1 for a miss and 0 for a hit. On a miss the caller's buffers stay
      // untouched.
      out->ax = hit == gCached.end();
      if (hit == gCached.end()) break;
      // 80 bytes take a path of up to 79 characters and its terminating zero.
      snprintf(reinterpret_cast<char*>(in->si), 80, "%s", hit->second.first.c_str());
      snprintf(reinterpret_cast<char*>(in->di), 80, "%s", hit->second.second.c_str());
      break;
    }
    default: out->ax = 0;
  }
}

const MachineOps kCacheMachine = {cacheInterrupt, nullptr, nullptr, nullptr, nullptr};

class CacheUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tables are globals and outlive a test, so entries from the one before must go first.
    gStored.clear();
    gCached.clear();
    ASSERT_EQ(addExtensionRule("txt text/plain"), 0);
    area.fakeNetgrab();
    area.fakeComspec();
    area.script("cacheprog", "exit 0");
    ASSERT_EQ(loadCacheProgram((area.bin() + "cacheprog").c_str(), " ", kCacheIntDefault), 0);
    useMachine(&kCacheMachine);
  }
  void TearDown() override {
    // Releases while the scripted machine is still in place, so that its default branch answers
    // the request.
    releaseCacheProgram();
    useMachine(nullptr);
  }
  // The item is released before the document is returned, so the caller has only the document to
  // look after.
  Document* retrieve(const char* url, unsigned flags = 0) {
    HistoryItem* item = makeHistoryItem(url, nullptr);
    Document* doc = retrieveItem(item, flags);
    releaseHistoryItem(item);
    return doc;
  }
  // Takes the args file as the sign that the fake fetch program ran, and removes it so that the
  // next call reports only a later run.
  bool fetchRan() {
    bool ran = WorkArea::exists(area.root + "/args");
    unlink((area.root + "/args").c_str());
    return ran;
  }
  // A cache entry for url: a header file and a body file of the cache's own.
  void cache(const char* url, const std::string& header, const std::string& body) {
    // The file names are fixed, so a second call in the same test overwrites the files of the
    // first entry.
    std::string h = area.files() + "cached.hed", b = area.files() + "cached.body";
    WorkArea::write(h, header);
    WorkArea::write(b, body);
    gCached[url] = {h, b};
  }
  WorkArea area;
};

TEST_F(CacheUseTest, FetchedPageIsStoredWithItsRealUrlAndType) {
  WorkArea::write(area.root + "/reply.head",
                  "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nContent-Type: text/html; charset=x-sjis\r\n");
  WorkArea::write(area.root + "/reply.body", "<p>x</p>");
  Document* doc = retrieve("http://h/start");
  EXPECT_TRUE(fetchRan());
  ASSERT_EQ(gStored.size(), 1u);
  // The request was for /start, but the reply names /final in X-Real-URI, and the page is stored
  // under that URL.
  EXPECT_EQ(gStored[0].url, "http://h/final");
  // The response as it came: its own status line and headers.
  EXPECT_EQ(gStored[0].header,
            "HTTP/1.1 200 OK\r\nX-Real-URI: http://h/final\r\nContent-Type: text/html; charset=x-sjis\r\n");
  EXPECT_EQ(gStored[0].body, doc->bodyPath);
  EXPECT_EQ(area.workFiles(), filesOf(doc));  // the stored header file is gone
  releaseDocument(doc);
}

TEST_F(CacheUseTest, CachedPageIsReadWithoutFetchingOrStoringAgain) {
  // The URL has no extension, so the text kind checked below has to come from the Content-Type in
  // the cached header.
  cache("http://h/a", "HTTP/1.0 200 Ok\r\nX-Real-URI: http://h/a\r\nContent-Type: text/plain\r\n",
        "cached text");
  Document* doc = retrieve("http://h/a");
  EXPECT_FALSE(fetchRan());
  EXPECT_TRUE(gStored.empty());
  ASSERT_EQ(doc->kind, kTextDocument);
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "cached text");
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
  EXPECT_TRUE(WorkArea::exists(area.files() + "cached.body"));  // the cache's copy stays
}

TEST_F(CacheUseTest, BypassCacheFetchesAndStoresAnew) {
  // Without BypassCache this entry would be a hit and the body would read "old".
  cache("http://h/a.txt", "HTTP/1.0 200 Ok\r\n", "old");
  WorkArea::write(area.root + "/reply.body", "new");
  Document* doc = retrieve("http://h/a.txt", BypassCache | NoHistory);
  EXPECT_TRUE(fetchRan());
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "new");
  EXPECT_EQ(gStored.size(), 1u);
  releaseDocument(doc);
}

// A hit whose body has gone is no hit: the page is fetched.
TEST_F(CacheUseTest, CachedBodyThatCannotBeCopiedFallsBackToTheFetch) {
  cache("http://h/a.txt", "HTTP/1.0 200 Ok\r\n", "gone");
  // The entry stays in gCached, so the look-up still answers with a hit and it is the copying of
  // the body that fails.
  unlink((area.files() + "cached.body").c_str());
  WorkArea::write(area.root + "/reply.body", "fetched");
  Document* doc = retrieve("http://h/a.txt");
  EXPECT_TRUE(fetchRan());
  EXPECT_EQ(WorkArea::read(doc->bodyPath), "fetched");
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
}

TEST_F(CacheUseTest, MessageDocumentsAreNotStored) {
  // An unsupported scheme gives the very document messageDocument returns, compared by address and
  // not released here. The failed fetch below gives a document that the test does release.
  EXPECT_EQ(retrieve("gopher://h/"), messageDocument(kMessageUnsupportedProtocol));
  WorkArea::write(area.root + "/reply.status", "2");
  Document* failure = retrieve("http://h/a.txt");
  EXPECT_EQ(failure->kind, kMessageDocument);
  releaseDocument(failure);
  EXPECT_TRUE(gStored.empty());
}

}  // namespace
