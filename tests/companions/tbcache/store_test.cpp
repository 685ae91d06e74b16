// The store on a real directory: copies under the URL, refusals that leave
// nothing behind, replacement, least-recently-used eviction, what survives
// a restart, and stores stopped at every step as a crash or a full disk
// would stop them.
#include "companions/tbcache/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "companions/tbcache/options.h"
#include "support/long_path.h"
#include "support/scratch_dir.h"

namespace {

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the caller goes on. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

// Names in sorted order, since readdir promises none, so that two listings can be compared. Names
// beginning with a dot are left out, and a directory that cannot be opened gives an empty list.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test opens the store itself through open(), with the bound it needs. The source files lie
// in src/, beside the store's directory, so they never show up in namesIn(dir_).
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    root_ = scratch_.path;
    dir_ = root_ + "/c";
    src_ = root_ + "/src";
    mkdir(src_.c_str(), 0700);
  }
  void TearDown() override {
    closeStore(store_);
    // The stop and the write failure are set without naming a store, so they would carry over into
    // the next test if not cleared.
    storeCrashAt(kStepNone);
    storeFailWriteAt(0);
  }
  // Also serves as a restart, or as a change of bound, in the middle of a test. The old store is
  // closed first because its directory is busy until then, and store_ is cleared so that TearDown
  // does not close it again if opening fails.
  void open(int64_t bound = 1 << 20) {
    closeStore(store_);
    store_ = nullptr;
    int error = 0;
    ASSERT_EQ(openStore(dir_.c_str(), bound, &store_, &error), kOpenOk) << error;
  }
  // A response of the browser's form; header and body files in src/.
  StoreResult put(const std::string& url, const std::string& body, const std::string& tag = "p") {
    // The tag picks the source files' names, and a second put with the same tag overwrites them.
    // The header comes to 31 bytes plus the URL's length, which the tests on bounds count on.
    std::string h = src_ + "/" + tag + ".h", b = src_ + "/" + tag + ".b";
    writeFile(h, "HTTP/1.0 200 Ok\r\nX-Real-URI: " + url + "\r\n");
    writeFile(b, body);
    return storeEntry(store_, url.c_str(), h.c_str(), b.c_str());
  }
  // The cached body, or "(none)".
  std::string get(const std::string& url) {
    char header[80], body[80];
    // One size is passed for both buffers, so they must be equally long. A look up that succeeds
    // also counts as a use and moves the entry back in the order of eviction.
    if (lookUpEntry(store_, url.c_str(), header, body, sizeof header) != 0) return "(none)";
    EXPECT_NE(readAll(header).find("X-Real-URI: " + url), std::string::npos);
    return readAll(body);
  }
  ScratchDir scratch_{"tbcache_store"};
  std::string root_, dir_, src_;
  CacheStore* store_ = nullptr;
};

TEST_F(StoreTest, LookUpAnswersCopiesThatOutliveTheOriginals) {
  open();
  ASSERT_EQ(put("http://h/a", "<p>a</p>"), kStoreOk);
  writeFile(src_ + "/p.b", "changed");  // the browser removes or reuses its files
  char header[80], body[80];
  ASSERT_EQ(lookUpEntry(store_, "http://h/a", header, body, sizeof header), 0);
  // The answer is a path inside the store's directory, and with its ending zero it fits in 80
  // bytes.
  EXPECT_EQ(std::string(body).rfind(dir_ + "/", 0), 0u);
  EXPECT_LE(strlen(header), 79u);
  EXPECT_EQ(readAll(body), "<p>a</p>");
  EXPECT_EQ(readAll(header), "HTTP/1.0 200 Ok\r\nX-Real-URI: http://h/a\r\n");
  EXPECT_EQ(get("http://h/b"), "(none)");
  // URLs are matched exactly: a trailing ? makes another page.
  EXPECT_EQ(get("http://h/a?"), "(none)");
}

TEST_F(StoreTest, RefusedStoresLeaveNothingBehind) {
  open();
  std::string good = src_ + "/good", fifo = src_ + "/fifo";
  writeFile(good, "x");
  // Opening a FIFO without a writer could block and /dev/zero has no end, so a source has to be
  // known as a regular file before it is copied.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string url, header, body;
    StoreResult expected;
  } cases[] = {
      {"local page", "file:///home/u/BOOKMARK.HTM", good, good, kStoreRefusedUrl},
      {"local page in capitals", "FILE:///x.htm", good, good, kStoreRefusedUrl},
      {"saved response", "ngres:///tmp/b.htm?/tmp/h.hed", good, good, kStoreRefusedUrl},
      {"empty URL", "", good, good, kStoreRefusedUrl},
      {"URL too long", "http://h/" + std::string(4100, 'a'), good, good, kStoreRefusedUrl},
      {"missing header", "http://h/1", src_ + "/none", good, kStoreSourceUnreadable},
      {"missing body", "http://h/2", good, src_ + "/none", kStoreSourceUnreadable},
      {"relative path", "http://h/3", "good", good, kStoreSourceUnreadable},
      {"directory as body", "http://h/4", good, src_, kStoreSourceUnreadable},
      {"FIFO as body", "http://h/5", good, fifo, kStoreSourceUnreadable},
      {"device as body", "http://h/6", good, "/dev/zero", kStoreSourceUnreadable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storeEntry(store_, c.url.c_str(), c.header.c_str(), c.body.c_str()), c.expected)
        << c.what;
    EXPECT_EQ(get(c.url), "(none)") << c.what;
  }
  EXPECT_EQ(storeEntryCount(store_), 0);
  // No half-made copies may remain either, not just no entries.
  EXPECT_TRUE(namesIn(dir_).empty());
}

TEST_F(StoreTest, PageLargerThanTheBoundIsNotKept) {
  open(100);
  // The header counts towards the bound: 43 bytes and 100 of body make 143, over the bound of 100.
  // The small page takes 45 + 1 = 46.
  EXPECT_EQ(put("http://h/big", std::string(100, 'b')), kStoreTooLarge);
  EXPECT_EQ(put("http://h/small", "s"), kStoreOk);
  EXPECT_EQ(storeEntryCount(store_), 1);
  EXPECT_EQ(namesIn(dir_).size(), 3u);
}

TEST_F(StoreTest, StoringAgainReplacesTheEntryAndItsCopies) {
  open();
  ASSERT_EQ(put("http://h/a", "one"), kStoreOk);
  ASSERT_EQ(put("http://h/a", "two"), kStoreOk);
  EXPECT_EQ(get("http://h/a"), "two");
  EXPECT_EQ(storeEntryCount(store_), 1);
  EXPECT_EQ(namesIn(dir_).size(), 3u);  // one .e, one .h, one .b
}

// Each entry is 42 header bytes (for these URLs) and 58 body bytes.
TEST_F(StoreTest, LeastRecentlyUsedGoFirst) {
  open(300);
  std::string body(58, 'x');
  for (const char* url : {"http://h/aa", "http://h/bb", "http://h/cc"})
    ASSERT_EQ(put(url, body), kStoreOk);
  // Three entries of 100 bytes fill the bound exactly, and none is evicted for that.
  EXPECT_EQ(storeTotalBytes(store_), 300);
  EXPECT_EQ(get("http://h/aa"), body);  // aa is now the most recent
  // A fourth entry needs 100 bytes, so one has to go. That is bb, because the look up above made
  // aa more recent, although aa was stored first.
  ASSERT_EQ(put("http://h/dd", body), kStoreOk);
  EXPECT_EQ(get("http://h/bb"), "(none)");
  for (const char* url : {"http://h/aa", "http://h/cc", "http://h/dd"})
    EXPECT_EQ(get(url), body) << url;
  EXPECT_EQ(storeTotalBytes(store_), 300);
  EXPECT_EQ(namesIn(dir_).size(), 9u);
}

TEST_F(StoreTest, EntriesAndTheirUseOrderSurviveARestart) {
  open();
  ASSERT_EQ(put("http://h/aa", "first"), kStoreOk);
  ASSERT_EQ(put("http://h/bb", "second"), kStoreOk);
  EXPECT_EQ(get("http://h/aa"), "first");
  open();
  EXPECT_EQ(storeEntryCount(store_), 2);
  EXPECT_EQ(get("http://h/bb"), "second");
  EXPECT_EQ(get("http://h/aa"), "first");
  // The entries take 42 + 5 = 47 and 42 + 6 = 48 bytes, together 95, so opening with a bound of 50
  // must evict one. aa was stored first but looked up last, so it stays only if the order of use
  // was kept on disk.
  open(50);  // room for one: bb was used longest ago
  EXPECT_EQ(get("http://h/bb"), "(none)");
  EXPECT_EQ(get("http://h/aa"), "first");
  EXPECT_EQ(namesIn(dir_).size(), 3u);
}

// A store stopped at each step, then a restart: before the rename the old
// entry stands untouched, after it the new one does, and the restart
// clears whatever the stopped store left.
TEST_F(StoreTest, InterruptedStoreIsNeverReturnedHalfWritten) {
  struct Case {
    StoreStep step;
    const char* afterRestart;
  } cases[] = {
      {kStepHeaderCopied, "old"},
      {kStepBodyCopied, "old"},
      {kStepEntryWritten, "old"},
      {kStepRenamed, "new"},
  };
  for (const Case& c : cases) {
    (void)system(("rm -rf '" + dir_ + "'").c_str());
    // Closes the store left from the round before and makes the directory anew, so each step
    // starts from an empty cache.
    open();
    ASSERT_EQ(put("http://h/a", "old"), kStoreOk);
    storeCrashAt(c.step);
    EXPECT_EQ(put("http://h/a", "new"), kStoreCrashed) << c.step;
    EXPECT_EQ(put("http://h/fresh", "fresh", "f"), kStoreOk);  // stopped once only
    // Set again because a stop happens once. This time the URL has no older entry, so before the
    // rename the restart must find nothing at all for it.
    storeCrashAt(c.step);
    EXPECT_EQ(put("http://h/b", "new"), kStoreCrashed) << c.step;
    open();
    EXPECT_EQ(get("http://h/a"), c.afterRestart) << c.step;
    EXPECT_EQ(get("http://h/b"), c.step == kStepRenamed ? "new" : "(none)") << c.step;
    EXPECT_EQ(get("http://h/fresh"), "fresh") << c.step;
    // Three files for each entry and no more: the restart has removed partial copies as well as
    // the copies a finished replacement no longer needs.
    EXPECT_EQ(namesIn(dir_).size(), size_t(3 * storeEntryCount(store_))) << c.step;
  }
}

// ENOSPC at each write in turn (the header copy, the body copy, the entry
// text, and any added later): the old entry stays and nothing is left.
TEST_F(StoreTest, FullDiskKeepsTheOldEntryAndLeavesNoFiles) {
  open();
  ASSERT_EQ(put("http://h/a", "old"), kStoreOk);
  std::vector<std::string> before = namesIn(dir_);
  int n = 1;
  for (;; ++n) {
    storeFailWriteAt(n);
    StoreResult result = put("http://h/a", "new");
    if (!storeWriteFailureFired()) {
      EXPECT_EQ(result, kStoreOk);
      break;
    }
    EXPECT_EQ(result, kStoreWriteFailed) << n;
    EXPECT_EQ(get("http://h/a"), "old") << n;
    EXPECT_EQ(namesIn(dir_), before) << n;
  }
  EXPECT_GT(n, 3);  // the header copy, the body copy, the entry
  storeFailWriteAt(0);
  EXPECT_EQ(put("http://h/a", "new"), kStoreOk);
  EXPECT_EQ(get("http://h/a"), "new");
}

TEST_F(StoreTest, CopiesChangedBehindItsBackAreNotFound) {
  open();
  ASSERT_EQ(put("http://h/a", "<p>a whole page</p>"), kStoreOk);
  char header[80], body[80];
  ASSERT_EQ(lookUpEntry(store_, "http://h/a", header, body, sizeof header), 0);
  // Cuts the cache's own copy from 19 bytes to 3, through the path the look up returned.
  ASSERT_EQ(truncate(body, 3), 0);
  EXPECT_EQ(get("http://h/a"), "(none)");
  EXPECT_TRUE(namesIn(dir_).empty());  // the broken entry went with its copies
}

TEST_F(StoreTest, RestartRemovesBrokenEntriesAndLeavesForeignFiles) {
  open();
  ASSERT_EQ(put("http://h/a", "kept"), kStoreOk);
  std::vector<std::string> good = namesIn(dir_);
  closeStore(store_);
  store_ = nullptr;
  // An entry's text holds a version line, the number its copies are named by, two sizes and the
  // URL. The planted files break this in different ways or belong to no entry, and each has a name
  // of the store's own form, unlike README.
  struct {
    const char* name;
    const char* text;
  } planted[] = {
      {"0000000000000001.e", "garbage"},
      {"0000000000000002.e", "tbcache 1\n00000000\n40\n4\nhttp://h/a"},  // name is not its URL's
      {"0000000000000003.e", "tbcache 1\n00000099\n1\n1\nhttp://h/x"},   // copies missing
      {"00000099.h", "orphan"},
      {"0000009A.t", "half an entry"},
  };
  for (const auto& p : planted) writeFile(dir_ + "/" + p.name, p.text);
  writeFile(dir_ + "/README", "not ours");
  open();
  // What should remain is the good entry's three files and the foreign one, sorted again to match
  // namesIn.
  std::vector<std::string> expected = good;
  expected.push_back("README");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir_), expected);
  EXPECT_EQ(get("http://h/a"), "kept");
  // New sequence numbers go past any found, so no copy is ever reused.
  ASSERT_EQ(put("http://h/n", "n"), kStoreOk);
  char header[80], body[80];
  ASSERT_EQ(lookUpEntry(store_, "http://h/n", header, body, sizeof header), 0);
  // The numbers are hexadecimal. The highest one planted was 9A, on a .t file that opening
  // removed, and it still counts, so the next copy gets 9B.
  EXPECT_EQ(std::string(body), dir_ + "/0000009B.b");
}

TEST_F(StoreTest, UnusableDirectoriesAreRefused) {
  // The local name open hides the fixture's open() here; this test calls openStore directly.
  std::string file = root_ + "/file", open = root_ + "/open";
  writeFile(file, "x");
  mkdir(open.c_str(), 0700);
  // mkdir's mode is reduced by the umask, so the wide permissions need a chmod of their own.
  chmod(open.c_str(), 0777);
  // The slash adds one character to the root's length and the rest, which gives kCacheDirMax + 1.
  // Dropping the last character below gives a name of exactly kCacheDirMax.
  std::string longName = root_ + "/" + longRelativePath(kCacheDirMax - root_.size());
  struct {
    const char* what;
    std::string dir;
    StoreOpenResult expected;
  } cases[] = {
      {"a file", file, kOpenUnusable},
      {"under a file", file + "/c", kOpenUnusable},
      {"open to others", open, kOpenUnusable},
      {"name one too long", longName, kOpenNameTooLong},
      {"name just fits", longName.substr(0, longName.size() - 1), kOpenOk},
  };
  for (const auto& c : cases) {
    CacheStore* s = nullptr;
    int error = 0;
    EXPECT_EQ(openStore(c.dir.c_str(), 1000, &s, &error), c.expected) << c.what;
    // A store is handed back on success alone. After a refusal s is still null, and closeStore is
    // called with that.
    EXPECT_EQ(s != nullptr, c.expected == kOpenOk) << c.what;
    closeStore(s);
  }
}

TEST_F(StoreTest, SecondStoreOnTheSameDirectoryIsBusyUntilTheFirstCloses) {
  open();
  CacheStore* second = nullptr;
  int error = 0;
  // The refusal comes within a single process, so the directory is held by the open store and not
  // by the process as a whole.
  EXPECT_EQ(openStore(dir_.c_str(), 1000, &second, &error), kOpenBusy);
  closeStore(store_);
  store_ = nullptr;
  EXPECT_EQ(openStore(dir_.c_str(), 1000, &second, &error), kOpenOk);
  closeStore(second);
}

}  // namespace

namespace {

// Only a 200 is kept, and not one its server keeps to itself: a later
// visit asks the server again.
TEST_F(StoreTest, OnlyResponsesForKeepingAreKept) {
  struct {
    const char* head;
    StoreResult result;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", kStoreOk},
      {"HTTP/1.1 200\r\n", kStoreOk},
      {"HTTP/1.1 404 Not Found\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 2000 Odd\r\n", kStoreRefusedResponse},
      {"HTTP/1.0 302 Found\r\n", kStoreRefusedResponse},
      {"", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\ncache-control: max-age=60, Private\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: private=\"Set-Cookie\"\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: public, max-age=60\r\n", kStoreOk},
      {"HTTP/1.1 200 OK\r\nX-Note: no-store private\r\n", kStoreOk},
      {"HTTP/1.1 200 OK\r\nCache-Control: no-storex\r\n", kStoreOk},
      // To be asked for again each time: a copy would be served unasked.
      {"HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nETag: \"v1\"\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: public, no-cache=\"Set-Cookie\"\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: max-age=0\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\ncache-control: public,MAX-AGE = \"000\"\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nVary: Cookie\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nvary: Accept-Encoding,cookie\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nVary: *\r\n", kStoreRefusedResponse},
      {"HTTP/1.1 200 OK\r\nCache-Control: max-age=0100, s-maxage=0\r\n", kStoreOk},
      {"HTTP/1.1 200 OK\r\nCache-Control: x-max-age=0, no-cachex\r\n", kStoreOk},
      {"HTTP/1.1 200 OK\r\nVary: Accept-Encoding, X-Cookie-Id\r\n", kStoreOk},
      {"HTTP/1.1 200 OK\r\nX-Vary: Cookie\r\n", kStoreOk},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    std::string h = src_ + "/r.h", b = src_ + "/r.b";
    writeFile(h, std::string(c.head) + "X-Real-URI: http://h/r\r\n");
    writeFile(b, "body");
    EXPECT_EQ(storeEntry(store_, "http://h/r", h.c_str(), b.c_str()), c.result);
    if (c.result == kStoreOk) {
      EXPECT_EQ(get("http://h/r"), "body");
      // Its own status line and headers come back.
      char header[80], body[80];
      ASSERT_EQ(lookUpEntry(store_, "http://h/r", header, body, sizeof header), 0);
      EXPECT_EQ(readAll(header), readAll(h));
      closeStore(store_);
      store_ = nullptr;
      ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
      open();
    } else {
      EXPECT_EQ(get("http://h/r"), "(none)");
    }
  }
}

// A later answer that is not to be kept takes the older copy with it: the
// next visit asks the server rather than getting what it said before.
TEST_F(StoreTest, RefusedAnswerDropsTheOlderCopy) {
  open();
  ASSERT_EQ(put("http://h/a", "first"), kStoreOk);
  ASSERT_EQ(put("http://h/other", "other", "o"), kStoreOk);
  std::string h = src_ + "/n.h", b = src_ + "/n.b";
  writeFile(h, "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nX-Real-URI: http://h/a\r\n");
  writeFile(b, "second");
  EXPECT_EQ(storeEntry(store_, "http://h/a", h.c_str(), b.c_str()), kStoreRefusedResponse);
  EXPECT_EQ(get("http://h/a"), "(none)");
  EXPECT_EQ(get("http://h/other"), "other");
  EXPECT_EQ(storeEntryCount(store_), 1);
  open();  // gone from the directory too
  EXPECT_EQ(get("http://h/a"), "(none)");
}

// Past its age an entry is no answer, and goes.
TEST_F(StoreTest, EntriesPastTheirAgeAreFetchedAnew) {
  open();
  // In seconds.
  setStoreMaxAge(store_, 60);
  ASSERT_EQ(put("http://h/old", "old", "o"), kStoreOk);
  ASSERT_EQ(put("http://h/new", "new", "n"), kStoreOk);
  // The old entry's copy was made two minutes ago.
  char header[80], body[80];
  ASSERT_EQ(lookUpEntry(store_, "http://h/old", header, body, sizeof header), 0);
  // The pair is access time and modification time, both set 120 seconds back, twice the allowed
  // age.
  struct timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  // Changing the header copy's time is enough to age the entry; the body copy keeps its own.
  ASSERT_EQ(utimensat(AT_FDCWD, header, times, 0), 0);
  EXPECT_EQ(get("http://h/old"), "(none)");
  // The expired entry was removed by the look up itself, not merely passed over.
  EXPECT_EQ(storeEntryCount(store_), 1);
  EXPECT_EQ(get("http://h/new"), "new");
  setStoreMaxAge(store_, 0);  // no bound
  // This entry is now given the same old times, and with no bound on age it must still be
  // answered.
  ASSERT_EQ(lookUpEntry(store_, "http://h/new", header, body, sizeof header), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, header, times, 0), 0);
  EXPECT_EQ(get("http://h/new"), "new");
}

}  // namespace
