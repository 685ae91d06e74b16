/*
 * Exercises the socket link between the browser and its cache server: where the socket lives, how
 * frames are read and written, and how the server process is ended. Each test points
 * XDG_RUNTIME_DIR at its own scratch directory, so it cannot meet a real cache's socket. Calls go
 * through int86 once installCacheTransport has run, and reach a forked server, a silent listener
 * or nothing at all. The installed transport is shared by the process, so tests that install it
 * here remove it before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cache_transport.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/workdir.h"
#include "support/scratch_dir.h"

namespace {

class CacheTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path;
    // The value is copied into old_ before setenv, which may invalidate the pointer that getenv
    // returned.
    const char* old = getenv("XDG_RUNTIME_DIR");
    old_ = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
  }
  ScratchDir scratch_{"cache_transport"};
  std::string dir_, old_;
};

TEST_F(CacheTransportTest, SocketPathIsNamedAfterTheInterrupt) {
  char path[108];
  ASSERT_EQ(cacheSocketPath(kCacheIntDefault, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), dir_ + "/tbcache-72.sock");
  // The number is written as two upper-case hexadecimal digits with a leading zero, so 0x0A gives
  // "0A".
  ASSERT_EQ(cacheSocketPath(0x0A, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), dir_ + "/tbcache-0A.sock");
  EXPECT_EQ(cacheSocketPath(kCacheIntDefault, path, 8), -1);  // does not fit
}

TEST_F(CacheTransportTest, DirectoryOpenToOthersIsRefused) {
  // Mode 0755 lets other users into the directory, and both the path lookup and the listener must
  // then refuse to use it.
  chmod(dir_.c_str(), 0755);
  char path[108];
  EXPECT_EQ(cacheSocketPath(kCacheIntDefault, path, sizeof path), -1);
  EXPECT_EQ(cacheListen(kCacheIntDefault), -1);
  chmod(dir_.c_str(), 0700);
}

// Returns one static frame that the next call overwrites. Nothing is bounds-checked, so callers
// must pass no more texts than the frame holds and none longer than a slot.
CacheFrame* frame(uint32_t value, std::initializer_list<const char*> texts) {
  static CacheFrame f;
  f = CacheFrame{};
  f.value = value;
  for (const char* t : texts) strcpy(f.texts[f.count++], t);
  return &f;
}

TEST_F(CacheTransportTest, FramesRoundTrip) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // A text of exactly kCacheUrlMax characters is the longest that must still pass.
  std::string longUrl(kCacheUrlMax, 'u');
  // One thread plays both ends, so the whole frame has to fit in the socket buffer before the read
  // begins.
  ASSERT_EQ(writeCacheFrame(sv[0], frame(0x12345678, {"", "b", longUrl.c_str()})), 0);
  static CacheFrame got;
  ASSERT_EQ(readCacheFrame(sv[1], &got), 0);
  EXPECT_EQ(got.value, 0x12345678u);
  ASSERT_EQ(got.count, 3);
  EXPECT_STREQ(got.texts[0], "");
  EXPECT_STREQ(got.texts[1], "b");
  EXPECT_EQ(std::string(got.texts[2]), longUrl);
  EXPECT_TRUE(cachePeerIsSameUser(sv[1]));
  close(sv[0]);
  close(sv[1]);
}

TEST_F(CacheTransportTest, BadFramesAreRejected) {
  // The bytes follow the wire layout, low byte first: four for the value, two for the text count,
  // then a two-byte length before each text. In "text cut short", 05 00 announces five bytes and
  // only "ab" follows.
  struct { const char* what; std::string bytes; } cases[] = {
      {"short head", std::string("\x01\x00\x00", 3)},
      {"four texts", std::string("\x01\x00\x00\x00\x04\x00", 6)},
      {"text too long", std::string("\x01\x00\x00\x00\x01\x00\x00\x10", 8)},
      {"text cut short", std::string("\x01\x00\x00\x00\x01\x00\x05\x00" "ab", 10)},
      {"NUL inside a text", std::string("\x01\x00\x00\x00\x01\x00\x02\x00" "a\0", 10)},
  };
  for (const auto& c : cases) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(write(sv[0], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    // Closing the writing end turns a short frame into end of file; otherwise the reader would
    // wait for the rest.
    close(sv[0]);
    static CacheFrame got;
    EXPECT_EQ(readCacheFrame(sv[1], &got), -1) << c.what;
    close(sv[1]);
  }
}

// A server process: answers function 1 with its own process id and then
// either exits or stays, as a cache program that does not stop would.
pid_t forkServer(bool staysAfterRelease) {
  // The socket listens before the fork, so the parent can connect at once, even if the child has
  // not yet reached accept.
  int fd = cacheListen(kCacheIntDefault);
  EXPECT_GE(fd, 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Serves a single connection, which is enough for the one release call a test makes.
    int c = cacheAccept(fd);
    static CacheFrame in, out;
    if (c >= 0 && readCacheFrame(c, &in) == 0) {
      out = CacheFrame{};
      out.value = uint32_t(getpid());
      writeCacheFrame(c, &out);
    }
    if (staysAfterRelease) pause();
    _exit(0);
  }
  // Only the child now holds the socket, so once it is gone the next cacheListen finds a stale
  // file and can replace it.
  close(fd);
  return pid;
}

TEST_F(CacheTransportTest, ReleaseMakesSureTheServerIsGone) {
  installCacheTransport(kCacheIntDefault);
  // The first server exits by itself after answering; the second sits in pause() and goes only if
  // the release ends it.
  for (bool stays : {false, true}) {
    pid_t pid = forkServer(stays);
    Regs in{}, out{};
    in.ax = kCacheRelease;
    int86(kCacheIntDefault, &in, &out);
    // The server's process id comes back in ax in place of a memory block, and
    // releaseResidentBlock takes that same value.
    EXPECT_EQ(out.ax, uintptr_t(pid));
    releaseResidentBlock(out.ax);
    EXPECT_EQ(kill(pid, 0), -1) << "stays=" << stays;  // gone and reaped
    // Collects the child if the release did not; with nothing left to collect it simply returns an
    // error.
    waitpid(pid, nullptr, WNOHANG);
  }
  removeCacheTransport(kCacheIntDefault);
}

// A browser killed by a signal while the cache is loaded stops the server
// on its way out, or every later start finds it there and cannot load.
TEST_F(CacheTransportTest, SignalStopsTheServerWhileLoaded) {
  struct Case {
    const char* what;
    bool removedFirst;  // released the ordinary way before the signal
    bool gone;
  } cases[] = {{"loaded", false, true}, {"already released", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server is a child of the test and not of the browser, so the test can reap it and see
    // whether it ended.
    pid_t server = forkServer(true);
    ScratchDir base;
    pid_t browser = fork();
    if (browser == 0) {
      char prefix[80];
      if (hostInitWorkDirectory(base.path.c_str(), prefix, sizeof prefix) != 0) _exit(90);
      installCacheTransport(kCacheIntDefault);
      // Once the transport is removed, the signal must leave the server running.
      if (c.removedFirst) removeCacheTransport(kCacheIntDefault);
      raise(SIGTERM);
      _exit(91);
    }
    int status = 0;
    waitpid(browser, &status, 0);
    // Stopping the server must not swallow the signal: the browser still has to die of SIGTERM.
    // Its exits with 90 or 91 fail here too.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    pid_t reaped = 0;
    // Polls up to 200 times at 10 ms, about two seconds. The "already released" case uses up the
    // whole wait, because there the server is expected to survive.
    for (int i = 0; i < 200 && reaped == 0; ++i) {
      reaped = waitpid(server, nullptr, WNOHANG);
      if (reaped == 0) usleep(10000);
    }
    EXPECT_EQ(reaped == server, c.gone);
    if (reaped != server) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
  }
}

TEST_F(CacheTransportTest, ReleaseIgnoresAnyOtherBlock) {
  pid_t pid = fork();
  if (pid == 0) {
    pause();
    _exit(0);
  }
  releaseResidentBlock(uintptr_t(pid));  // never reported by function 1
  EXPECT_EQ(kill(pid, 0), 0);
  // Handed on to kill(), a process id of 0 would signal the test's own process group.
  releaseResidentBlock(0);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(CacheTransportTest, NoServerGivesNotFound) {
  installCacheTransport(kCacheIntDefault);
  // The buffers start with known text so that a refused look-up can be seen to leave the header
  // untouched.
  char header[80] = "x", body[80] = "y";
  Regs in{}, out{};
  in.ax = kCacheLookUp;
  // Register fields carry whole pointers here, hence the casts to uintptr_t.
  in.bx = reinterpret_cast<uintptr_t>("http://h/");
  in.si = reinterpret_cast<uintptr_t>(header);
  in.di = reinterpret_cast<uintptr_t>(body);
  int86(kCacheIntDefault, &in, &out);
  EXPECT_EQ(out.ax, uintptr_t(kCacheRefused));
  EXPECT_STREQ(header, "x");
  removeCacheTransport(kCacheIntDefault);
}

// A server that takes connections and never answers (stopped, wedged):
// the first call waits a few seconds, then no call reaches it again, so
// no later page waits at all.
TEST_F(CacheTransportTest, StuckServerIsGivenUpAfterOneTimeout) {
  // The kernel completes connections into the listen queue without an accept, so the client
  // connects and then waits for an answer that never comes.
  int listenFd = cacheListen(kCacheIntDefault);  // listens; nobody accepts
  ASSERT_GE(listenFd, 0);
  installCacheTransport(kCacheIntDefault);
  auto lookUp = [] {
    char header[80] = "", body[80] = "";
    Regs in{}, out{};
    in.ax = kCacheLookUp;
    in.bx = reinterpret_cast<uintptr_t>("http://h/");
    in.si = reinterpret_cast<uintptr_t>(header);
    in.di = reinterpret_cast<uintptr_t>(body);
    int86(kCacheIntDefault, &in, &out);
    return out.ax;
  };
  EXPECT_FALSE(cacheTransportGaveUp());
  EXPECT_EQ(lookUp(), uintptr_t(kCacheRefused));
  EXPECT_TRUE(cacheTransportGaveUp());
  // Each call so far left one connection waiting in the queue; a call
  // after the timeout makes none.
  EXPECT_EQ(lookUp(), uintptr_t(kCacheRefused));
  int queued = 0;
  // Without O_NONBLOCK the accept loop would hang once the queue is empty instead of ending with
  // -1.
  fcntl(listenFd, F_SETFL, O_NONBLOCK);
  for (int c; (c = accept(listenFd, nullptr, nullptr)) >= 0; ++queued) close(c);
  EXPECT_EQ(queued, 1);
  removeCacheTransport(kCacheIntDefault);
  EXPECT_FALSE(cacheTransportGaveUp()) << "a new load starts afresh";
  close(listenFd);
}

TEST_F(CacheTransportTest, ListenReplacesAStaleSocketButNotALiveOne) {
  int first = cacheListen(kCacheIntDefault);
  ASSERT_GE(first, 0);
  EXPECT_EQ(cacheListen(kCacheIntDefault), -1);  // someone listens there
  // Closing a Unix socket does not remove its file, so the next listener has to tell a dead path
  // from one still in use.
  close(first);                      // the file stays behind, stale
  int second = cacheListen(kCacheIntDefault);
  EXPECT_GE(second, 0);
  close(second);
}

}  // namespace
