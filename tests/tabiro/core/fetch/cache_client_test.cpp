/*
 * Drives the client side of the resident cache program against a server run by the test. A shell
 * script plays the program at load time, and its exit status decides whether the client counts it
 * as loaded. FakeServer then listens on the same interrupt number and answers from its own thread,
 * recording each request it could read. The tests compare those records, the paths handed back and
 * the one line printed on release. The fixture points XDG_RUNTIME_DIR at a scratch directory and
 * puts the old value back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cache_transport.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "support/scratch_dir.h"
#include "support/sjis.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

// A resident cache program of the test's own: answers each request from a
// table and records what it was asked.
struct FakeServer {
  int listenFd = -1;
  std::thread thread;
  std::vector<std::string> seen;  // "function|text|text..."
  std::string lookUpHeader = "/w/_TB_AA.AAA", lookUpBody = "/w/_TB_AA.AAB";
  uint32_t lookUpAx = 0;

  // The number of requests has to match what the test sends: the thread ends only after accepting
  // that many connections, so with fewer of them stop() would wait forever. Listening starts
  // before the thread does, so a client may connect as soon as start() returns.
  void start(int interrupt, int requests) {
    listenFd = cacheListen(interrupt);
    ASSERT_GE(listenFd, 0);
    thread = std::thread([this, requests] {
      for (int i = 0; i < requests; ++i) serveOne();
    });
  }
  // One connection carries one request and one answer. The frames are static and therefore shared
  // by all FakeServer objects, so two servers must not be serving at the same time.
  void serveOne() {
    int fd = cacheAccept(listenFd);
    if (fd < 0) return;
    static CacheFrame in, out;
    if (readCacheFrame(fd, &in) == 0) {
      std::string s = std::to_string(in.value);
      for (int i = 0; i < in.count; ++i) s += std::string("|") + in.texts[i];
      seen.push_back(s);
      // Clears what the last answer left in the static frame; otherwise a store or release served
      // after a look-up would send that look-up's paths again.
      out = CacheFrame{};
      if (in.value == kCacheLookUp) {
        out.value = lookUpAx;
        out.count = 2;
        snprintf(out.texts[0], sizeof out.texts[0], "%s", lookUpHeader.c_str());
        snprintf(out.texts[1], sizeof out.texts[1], "%s", lookUpBody.c_str());
      }
      writeCacheFrame(fd, &out);
    }
    close(fd);
  }
  // Joins before closing, so that the thread is done with the descriptor. The join also makes it
  // correct for the test to read seen, which the thread fills without a lock.
  void stop() {
    if (thread.joinable()) thread.join();
    if (listenFd >= 0) close(listenFd);
  }
};

class CacheClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path;
    oldRuntime_ = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setMachineType(0x01);
  }
  void TearDown() override {
    if (cacheProgramLoaded()) {
      // Releasing prints the machine type, which is captured here to keep it out of the test
      // output.
      testing::internal::CaptureStdout();
      releaseCacheProgram();  // nobody answers; the flag is cleared anyway
      testing::internal::GetCapturedStdout();
    }
    setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  }
  // A cache program that records its arguments and ends with status.
  std::string program(int status) {
    std::string path = dir_ + "/cache.sh";
    // The script's printf repeats its format for each argument, so the file has one argument per
    // line, and an empty argument still leaves an empty line.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir_ << "/args'\nexit "
                        << status << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string args() {
    std::ifstream in(dir_ + "/args");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  FreshBrowser state_;
  ScratchDir scratch_{"cache_client"};
  std::string dir_, oldRuntime_;
};

TEST_F(CacheClientTest, NothingHappensWhileNotLoaded) {
  const char* header = "unchanged";
  const char* body = "unchanged";
  EXPECT_EQ(cacheLookUp("http://h/", &header, &body), -1);
  EXPECT_STREQ(header, "unchanged");
  cacheStore("http://h/", "a", "b");
  testing::internal::CaptureStdout();
  releaseCacheProgram();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no "machtype" line
}

TEST_F(CacheClientTest, LoadPassesTheInterruptOptionAndTakesTheReturnCode) {
  struct { int status; uint8_t interrupt; const char* arg; bool loaded; } cases[] = {
      {3, 0x72, "-x", false},
      {0, 0x0A, "", true},
  };
  for (const auto& c : cases) {
    std::string path = program(c.status);
    EXPECT_EQ(loadCacheProgram(path.c_str(), c.arg, c.interrupt), c.status);
    EXPECT_EQ(cacheProgramLoaded(), c.loaded);
    char expected[64];
    // For the second case this gives "/I0A" and then an empty line: the interrupt is two
    // upper-case hex digits, and the empty argument is still passed.
    snprintf(expected, sizeof expected, "/I%02X\n%s\n", c.interrupt, c.arg);
    EXPECT_EQ(args(), expected);
  }
}

TEST_F(CacheClientTest, ProgramThatCannotRunIsNotLoaded) {
  EXPECT_NE(loadCacheProgram((dir_ + "/absent").c_str(), "", kCacheIntDefault), 0);
  EXPECT_FALSE(cacheProgramLoaded());
}

// The user is told once that the cache did not load, on a page; a cache
// that loaded has nothing to say.
TEST_F(CacheClientTest, LoadFailureIsToldOnce) {
  EXPECT_EQ(takeCacheNotice(), nullptr);
  ASSERT_EQ(loadCacheProgram(program(3).c_str(), "", kCacheIntDefault), 3);
  const char* notice = takeCacheNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(std::string(notice), sjis("[キャッシュプログラムをロードできません。キャッシュなしで続けます]"));
  EXPECT_EQ(takeCacheNotice(), nullptr);
}

TEST_F(CacheClientTest, StoreLookUpReleaseReachTheServer) {
  ASSERT_EQ(loadCacheProgram(program(0).c_str(), "", kCacheIntDefault), 0);
  FakeServer server;
  // One store, two look-ups and the release make four.
  server.start(kCacheIntDefault, 4);
  cacheStore("http://h/a", "/w/__RES___", "/w/_TB_AA.AAC");
  const char* header = nullptr;
  const char* body = nullptr;
  EXPECT_EQ(cacheLookUp("http://h/a", &header, &body), 0);
  EXPECT_STREQ(header, "/w/_TB_AA.AAA");
  EXPECT_STREQ(body, "/w/_TB_AA.AAB");
  // A nonzero value in the answer means not found, even though the server still sends both paths.
  server.lookUpAx = 1;
  EXPECT_NE(cacheLookUp("http://h/b", &header, &body), 0);
  testing::internal::CaptureStdout();
  releaseCacheProgram();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "machtype = 1\n");
  server.stop();
  EXPECT_FALSE(cacheProgramLoaded());
  // Each record is the function number and its texts: 2 is a store, 3 a look-up, and 1 the
  // release, which carries none.
  std::vector<std::string> expected = {"2|http://h/a|/w/__RES___|/w/_TB_AA.AAC", "3|http://h/a",
                                       "3|http://h/b", "1"};
  EXPECT_EQ(server.seen, expected);
}

// The answer's paths are host paths: a cache directory far longer than the
// old 79-character field comes back whole.
TEST_F(CacheClientTest, LookUpResultAsLongAsAHostPathIsFound) {
  ASSERT_EQ(loadCacheProgram(program(0).c_str(), "", kCacheIntDefault), 0);
  FakeServer server;
  // The directory takes 302 characters and each file name 10 or fewer, so the header path is 312
  // characters long.
  const std::string dir = "/" + std::string(300, 'c') + "/";
  server.lookUpHeader = dir + "00000001.h";
  server.lookUpBody = dir + "00000001.b";
  server.start(kCacheIntDefault, 1);
  const char* header = nullptr;
  const char* body = nullptr;
  EXPECT_EQ(cacheLookUp("http://h/a", &header, &body), 0);
  server.stop();
  EXPECT_STREQ(header, server.lookUpHeader.c_str());
  EXPECT_STREQ(body, server.lookUpBody.c_str());
}

// The script ended with status 0, so the client counts the program as loaded although nothing
// listens.
TEST_F(CacheClientTest, ServerGoneMeansNotFound) {
  ASSERT_EQ(loadCacheProgram(program(0).c_str(), "", kCacheIntDefault), 0);
  const char* header = nullptr;
  const char* body = nullptr;
  EXPECT_NE(cacheLookUp("http://h/a", &header, &body), 0);
  cacheStore("http://h/a", "x", "y");  // nothing to do, and no hang
}

}  // namespace
