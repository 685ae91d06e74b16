// The back cache: what is kept, the page and byte bounds with the least
// recently left going first, and every work file of a document that goes
// removed with it.
#include "tabiro/core/session/back_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/work_area_helper.h"

namespace {

class BackCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { closeAllScreens(); }

  // A screen whose history holds the URLs, the last one current.
  Screen* screenWith(const std::vector<std::string>& urls) {
    Screen* s = openScreen();
    for (const std::string& url : urls) historyPush(s->history, url.c_str());
    return s;
  }
  // A document of kind with a body of bytes (a sparse file) and, for a
  // prepared page, a rendering and a link list.
  Document* document(const std::string& name, int16_t kind, uint64_t bytes = 10) {
    auto* doc = static_cast<Document*>(hostAlloc(sizeof(Document)));
    memset(doc, 0, sizeof *doc);
    doc->kind = kind;
    doc->url = hostStrdup(("http://h/" + name).c_str());
    std::string body = area.work() + name + ".b";
    WorkArea::write(body, "");
    EXPECT_EQ(truncate(body.c_str(), off_t(bytes)), 0);
    snprintf(doc->bodyPath, sizeof doc->bodyPath, "%s", body.c_str());
    if (kind == kHtmlDocument) {
      doc->prepared = true;
      for (char* path : {doc->textRenderingPath, doc->linkListPath}) {
        snprintf(path, kPathField, "%s%s.%d", area.work().c_str(), name.c_str(),
                 path == doc->linkListPath);
        WorkArea::write(path, "x");
      }
    }
    return doc;
  }
  // A form's body: bytes of the type, by default an urlencoded "a=1".
  static PostBody post(const char* bytes = "a=1", const char* type = "application/x-www-form-urlencoded") {
    return PostBody{const_cast<char*>(type), const_cast<char*>(bytes), strlen(bytes)};
  }
  void keep(Screen* s, const std::string& url, Document* doc, const PostBody* body = nullptr) {
    HistoryItem* item = makePostItem(url.c_str(), nullptr, body);
    keepDocument(s->history, item, doc);
    releaseHistoryItem(item);
  }
  // Taken and put back at once: the document stays kept, as the most
  // recently left. Null when it was not kept.
  const Document* kept(Screen* s, const std::string& url) {
    Document* doc = takeKeptDocument(s->history, url.c_str(), nullptr);
    if (doc) keep(s, url, doc);
    return doc;
  }
  WorkArea area;
};

std::string url(int n) { return "http://h/" + std::to_string(n); }

std::vector<std::string> urls(int first, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(url(first + i));
  return out;
}

TEST_F(BackCacheTest, KeepsWhatCanBeShownAgainAndReleasesTheRest) {
  Screen* s = screenWith({"http://h/a", "http://h/b#top", "http://h/c", "http://h/d", "http://h/e"});
  const PostBody form = post();
  historyPushPost(s->history, "http://h/p", &form);
  Document* unprepared = document("c", kHtmlDocument);
  unprepared->prepared = false;
  const struct {
    const char* what;
    const char* url;
    Document* doc;
    const PostBody* post;
    bool kept;
  } cases[] = {
      {"a text", "http://h/a", document("a", kTextDocument), nullptr, true},
      {"a prepared page, its fragment aside", "http://h/b#top", document("b", kHtmlDocument), nullptr,
       true},
      {"a page never prepared", "http://h/c", unprepared, nullptr, false},
      {"the answer to a POST its entry holds", "http://h/p", document("p", kTextDocument), &form, true},
      {"a POST's answer where the entry is a GET", "http://h/d", document("d", kTextDocument), &form,
       false},
      {"a GET where the entry is a POST", "http://h/p", document("g", kTextDocument), nullptr, false},
      {"other data", "http://h/e", document("e", kOtherDocument), nullptr, false},
      {"a URL no entry holds", "http://h/gone", document("gone", kTextDocument), nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> files = filesOf(c.doc);
    keep(s, c.url, c.doc, c.post);
    for (const std::string& f : files) EXPECT_EQ(WorkArea::exists(area.work() + f), c.kept) << f;
  }
  Document* taken = takeKeptDocument(s->history, "http://h/b", nullptr);
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(takeKeptDocument(s->history, "http://h/b", nullptr), nullptr);  // taken: the caller's now
  releaseDocument(taken);
  EXPECT_EQ(currentBackCache().count, 2);
}

// A form posted to its own URL: the page of the GET, the answer to each
// body and nothing for another body are kept apart, the request (URL and
// body) the key.
TEST_F(BackCacheTest, KeptByTheRequestNotTheUrlAlone) {
  Screen* s = screenWith({"http://h/login"});
  const PostBody wrong = post("pw=wrong"), right = post("pw=right");
  historyPushPost(s->history, "http://h/login", &wrong);
  historyPushPost(s->history, "http://h/login", &right);
  historyPush(s->history, "http://h/other");
  Document* form = document("form", kHtmlDocument);
  Document* refused = document("refused", kHtmlDocument);
  Document* welcome = document("welcome", kHtmlDocument);
  keep(s, "http://h/login", form);
  keep(s, "http://h/login", refused, &wrong);
  keep(s, "http://h/login", welcome, &right);
  EXPECT_EQ(currentBackCache().count, 3);
  const PostBody other = post("pw=other"), otherType = post("pw=wrong", "text/plain"),
                 longer = post("pw=wrongs");
  const struct {
    const char* what;
    const PostBody* post;
    const Document* taken;
  } cases[] = {
      {"another body", &other, nullptr},
      {"the same bytes of another type", &otherType, nullptr},
      {"a body that only starts the same", &longer, nullptr},
      {"the first answer", &wrong, refused},
      {"the second answer", &right, welcome},
      {"the GET", nullptr, form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document* doc = takeKeptDocument(s->history, "http://h/login", c.post);
    EXPECT_EQ(doc, c.taken);
    releaseDocument(doc);
  }
  EXPECT_EQ(currentBackCache().count, 0);
}

// A kept file gone or put in place of one (a link, a FIFO, another file)
// makes the page fetched again: the document is released, never handed
// back to be shown.
TEST_F(BackCacheTest, AKeptFileGoneOrReplacedIsReleasedNotShown) {
  auto replaceWith = [&](const std::string& path, const std::string& other) {
    WorkArea::write(other, "y");
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
  };
  const struct {
    const char* what;
    std::function<void(Document*)> change;  // null: left as kept
  } cases[] = {
      {"left alone", nullptr},
      {"the text deleted", [](Document* d) { unlink(d->textRenderingPath); }},
      {"the text a FIFO",
       [](Document* d) {
         unlink(d->textRenderingPath);
         mkfifo(d->textRenderingPath, 0600);
       }},
      {"the text a link to another file",
       [&](Document* d) {
         unlink(d->textRenderingPath);
         symlink(area.files().c_str(), d->textRenderingPath);
       }},
      {"the link list another file", [&](Document* d) { replaceWith(d->linkListPath, area.work() + "o"); }},
      {"the body grown", [](Document* d) { WorkArea::write(d->bodyPath, "longer than it was"); }},
  };
  Screen* s = screenWith({"http://h/a"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document* doc = document("a", kHtmlDocument);
    keep(s, "http://h/a", doc);
    if (c.change) c.change(doc);
    Document* taken = takeKeptDocument(s->history, "http://h/a", nullptr);
    EXPECT_EQ(taken, c.change ? nullptr : doc);
    EXPECT_EQ(currentBackCache().count, 0);
    EXPECT_EQ(currentBackCache().bytes, 0u);
    releaseDocument(taken);
    EXPECT_EQ(area.workFiles(), std::set<std::string>());
  }
}

// A local text read where it lies: the user's file takes no room of the
// cache (one larger than its bound is kept), is checked as a work file is
// (edited or cut shorter since: shown anew) and stays when it is released.
TEST_F(BackCacheTest, ABorrowedBodyIsCheckedButNeitherCountedNorRemoved) {
  const std::string own = area.files() + "user.txt";
  const struct {
    const char* what;
    std::function<void()> change;  // null: left as kept
  } cases[] = {
      {"left alone", nullptr},
      {"edited", [&] { WorkArea::write(own, "edited by the user"); }},
      {"cut shorter", [&] { ASSERT_EQ(truncate(own.c_str(), 5), 0); }},
  };
  Screen* s = screenWith({"file:///user.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkArea::write(own, "");
    ASSERT_EQ(truncate(own.c_str(), off_t(kBackCacheBytes + 1)), 0);
    Document* doc = document("user", kTextDocument, 0);
    unlink(doc->bodyPath);
    snprintf(doc->bodyPath, sizeof doc->bodyPath, "%s", own.c_str());
    doc->bodyBorrowed = true;
    keep(s, "file:///user.txt", doc);
    EXPECT_EQ(currentBackCache().count, 1);
    EXPECT_EQ(currentBackCache().bytes, 0u);
    if (c.change) c.change();
    Document* taken = takeKeptDocument(s->history, "file:///user.txt", nullptr);
    EXPECT_EQ(taken, c.change ? nullptr : doc);
    releaseDocument(taken);
    EXPECT_TRUE(WorkArea::exists(own));
    EXPECT_EQ(area.workFiles(), std::set<std::string>());
  }
}

TEST_F(BackCacheTest, PageBoundDropsTheLeastRecentlyLeftWithItsFiles) {
  Screen* a = screenWith(urls(0, 15));
  Screen* b = screenWith(urls(100, 15));
  for (int i = 0; i < 15; ++i) keep(a, url(i), document(std::to_string(i), kHtmlDocument));
  keep(b, url(100), document("100", kTextDocument));
  EXPECT_EQ(currentBackCache().count, kBackCachePages);
  ASSERT_NE(kept(a, url(0)), nullptr);  // left again: now the most recent
  keep(b, url(101), document("101", kTextDocument));
  EXPECT_EQ(currentBackCache().count, kBackCachePages);
  EXPECT_EQ(takeKeptDocument(a->history, url(1).c_str(), nullptr), nullptr);
  EXPECT_FALSE(WorkArea::exists(area.work() + "1.b"));
  EXPECT_FALSE(WorkArea::exists(area.work() + "1.0"));  // its rendering too
  EXPECT_NE(kept(a, url(0)), nullptr);
  EXPECT_NE(kept(a, url(2)), nullptr);
  EXPECT_EQ(takeKeptDocument(b->history, url(0).c_str(), nullptr), nullptr);  // each screen its own entries
}

TEST_F(BackCacheTest, ByteBoundCountsEveryFileAndRefusesAPageLargerThanIt) {
  const uint64_t mb = 1 << 20;
  Screen* s = screenWith(urls(0, 4));
  keep(s, url(0), document("0", kTextDocument, 30 * mb));
  keep(s, url(1), document("1", kTextDocument, 30 * mb));
  EXPECT_EQ(currentBackCache().bytes, 60 * mb);
  keep(s, url(2), document("2", kHtmlDocument, 4 * mb - 2));  // with its two files of 1 byte
  EXPECT_EQ(currentBackCache().bytes, kBackCacheBytes);
  keep(s, url(3), document("3", kTextDocument, 1));
  EXPECT_EQ(currentBackCache().count, 3);
  EXPECT_FALSE(WorkArea::exists(area.work() + "0.b"));
  keep(s, url(0), document("big", kTextDocument, kBackCacheBytes + 1));
  EXPECT_FALSE(WorkArea::exists(area.work() + "big.b"));
  EXPECT_EQ(currentBackCache().count, 3);
}

TEST_F(BackCacheTest, ANewerCopyReplacesTheOldAndClosingReleasesAll) {
  Screen* s = screenWith(urls(0, 2));
  keep(s, url(0), document("old", kTextDocument));
  keep(s, url(0), document("new", kTextDocument));
  EXPECT_FALSE(WorkArea::exists(area.work() + "old.b"));
  EXPECT_EQ(currentBackCache().count, 1);
  Screen* other = screenWith(urls(0, 1));
  keep(other, url(0), document("other", kTextDocument));
  closeScreen(s);
  EXPECT_FALSE(WorkArea::exists(area.work() + "new.b"));
  EXPECT_TRUE(WorkArea::exists(area.work() + "other.b"));
  closeBackCache(&currentBackCache());
  EXPECT_EQ(area.workFiles(), std::set<std::string>());
}

}  // namespace
