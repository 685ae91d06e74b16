// Requests as the resident part answers them: the function table, frames
// that do not read, and peers of another user.
#include "companions/tbcache/server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "companions/tbcache/store.h"
#include "platform/machine_calls.h"
#include "support/scratch_dir.h"

namespace {

// Gives each test an empty store in its own scratch directory, plus a header and a body file
// outside the store to copy from.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    root_ = scratch_.path;
    header_ = root_ + "/h";
    body_ = root_ + "/b";
    std::ofstream(header_) << "HTTP/1.0 200 Ok\r\n";
    std::ofstream(body_) << "body";
    int error = 0;
    ASSERT_EQ(openStore((root_ + "/c").c_str(), 1 << 20, &store_, &error), kOpenOk);
  }
  void TearDown() override {
    closeStore(store_);
  }
  // Builds a request in one static frame, which the next call overwrites. A caller that needs two
  // at once must copy the result, as the table in FunctionTable does with *frame(...). The texts
  // must fit the frame's slots.
  static CacheFrame* frame(uint32_t value, std::initializer_list<std::string> texts) {
    static CacheFrame f;
    f = CacheFrame{};
    f.value = value;
    for (const std::string& t : texts) strcpy(f.texts[f.count++], t.c_str());
    return &f;
  }
  ScratchDir scratch_{"tbcache_server"};
  std::string root_, header_, body_;
  CacheStore* store_ = nullptr;
};

TEST_F(ServerTest, FunctionTable) {
  struct Case {
    const char* what;
    CacheFrame request;
    uint32_t ax;
    int count;
    ServeResult result;
  } cases[] = {
      {"function 0", *frame(0, {"http://h/"}), kCacheRefused, 0, kServeContinue},
      {"function 4", *frame(kCacheLookUp + 1, {}), kCacheRefused, 0, kServeContinue},
      {"function 3 in the high word", *frame(0x10000 | kCacheLookUp, {"http://h/"}),
       kCacheRefused, 0, kServeContinue},
      {"store without the body path", *frame(kCacheStore, {"http://h/", header_}),
       kCacheRefused, 0, kServeContinue},
      {"look up before the store", *frame(kCacheLookUp, {"http://h/"}),
       kCacheRefused, 0, kServeContinue},
      {"store", *frame(kCacheStore, {"http://h/", header_, body_}), kCacheOk, 0, kServeContinue},
      {"look up without a URL", *frame(kCacheLookUp, {}), kCacheRefused, 0, kServeContinue},
      {"look up", *frame(kCacheLookUp, {"http://h/"}), kCacheOk, 2, kServeContinue},
      {"store of a local page", *frame(kCacheStore, {"file:///x.htm", header_, body_}),
       kCacheRefused, 0, kServeContinue},
      {"look up of a local page", *frame(kCacheLookUp, {"file:///x.htm"}),
       kCacheRefused, 0, kServeContinue},
      {"release", *frame(kCacheRelease, {}), uint32_t(getpid()), 0, kServeStop},
  };
  for (const Case& c : cases) {
    static CacheFrame response;
    // Cleared for each row, so that a count or value left by the row before cannot pass for an
    // answer.
    response = CacheFrame{};
    EXPECT_EQ(answerRequest(store_, &c.request, &response), c.result) << c.what;
    EXPECT_EQ(response.value, c.ax) << c.what;
    EXPECT_EQ(response.count, c.count) << c.what;
  }
  // Of the two complete store requests the file: one was refused, so one entry remains. The
  // release row reports kServeStop but leaves the store open, which is why it can still be counted
  // here.
  EXPECT_EQ(storeEntryCount(store_), 1);
}

TEST_F(ServerTest, LookUpAnswerNamesTheCopies) {
  static CacheFrame response;
  answerRequest(store_, frame(2, {"http://h/", header_, body_}), &response);
  answerRequest(store_, frame(3, {"http://h/"}), &response);
  ASSERT_EQ(response.count, 2);
  std::ifstream body(response.texts[1]);
  std::string text;
  body >> text;
  EXPECT_EQ(text, "body");
  // The answer must name the cache's copy, not the file the store was made from.
  EXPECT_NE(std::string(response.texts[1]), body_);
}

// Raw bytes to a connection served in this process: what comes back.
std::string serveBytes(CacheStore* store, const std::string& bytes, ServeResult* result) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // The whole request is written before anything reads it, in the same thread, so it has to fit in
  // the socket's buffer.
  EXPECT_EQ(write(sv[0], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  // Ends the input, so a frame cut short meets end of file instead of leaving serveConnection
  // waiting for the rest.
  shutdown(sv[0], SHUT_WR);
  *result = serveConnection(store, sv[1], -1, nullptr);
  std::string got;
  char buf[256];
  // Reads to end of file, which comes once the served end is closed. Nothing here closes sv[1], so
  // serveConnection has to.
  for (ssize_t n; (n = read(sv[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(sv[0]);
  return got;
}

TEST_F(ServerTest, FramesThatDoNotReadGetNoAnswer) {
  // A frame is a 4-byte value, a 2-byte count, then for each text a 2-byte length and its
  // characters, low byte first. The explicit sizes keep the zero bytes, which would otherwise end
  // the string. "URL cut short" promises 9 characters and sends 4; the too long one claims 0x1000,
  // or 4096.
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"half a head", std::string("\x03\x00\x00", 3)},
      {"URL longer than the transport allows", std::string("\x03\x00\x00\x00\x01\x00\x00\x10", 8)},
      {"URL cut short", std::string("\x03\x00\x00\x00\x01\x00\x09\x00http", 12)},
      {"four texts", std::string("\x02\x00\x00\x00\x04\x00", 6)},
      {"release cut short", std::string("\x01\x00\x00\x00\x01", 5)},
  };
  for (const auto& c : cases) {
    ServeResult result;
    EXPECT_EQ(serveBytes(store_, c.bytes, &result), "") << c.what;
    EXPECT_EQ(result, kServeContinue) << c.what;
  }
  ServeResult result;
  std::string good("\x03\x00\x00\x00\x01\x00\x09\x00http://h/", 17);
  // The same look up sent whole is answered, though the store is empty: a miss gets a 6-byte frame
  // with value 1 and no texts, where a broken frame gets no bytes.
  EXPECT_EQ(serveBytes(store_, good, &result), std::string("\x01\x00\x00\x00\x00\x00", 6));
}

// A peer running as another user connects to a socket it can reach and
// asks for a store: it gets no answer and nothing is stored.
TEST_F(ServerTest, PeerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  std::string path = root_ + "/s.sock";
  // The directory, the socket and both source files are opened to others, so that file permissions
  // cannot be what stops the peer.
  chmod(root_.c_str(), 0755);
  int listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  chmod(path.c_str(), 0777);
  // Listening starts before either fork, so the peer's connection can wait in the queue until the
  // server runs.
  ASSERT_EQ(listen(listenFd, 4), 0);
  chmod(header_.c_str(), 0644);
  chmod(body_.c_str(), 0644);
  pid_t peer = fork();
  if (peer == 0) {
    // The group goes first, because after setuid the process may no longer change it. The
    // different exit codes show which step failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    static CacheFrame request;
    request = *frame(kCacheStore, {"http://h/planted", header_, body_});
    writeCacheFrame(fd, &request);
    char byte;
    _exit(read(fd, &byte, 1) <= 0 ? 0 : 5);  // closed unanswered (or reset)
  }
  // cacheAccept drops the foreign peer and waits on; our own call ends it.
  pid_t server = fork();
  if (server == 0) {
    runServer(store_, listenFd, nullptr, 0);
    _exit(0);
  }
  int status = 0;
  // The peer must be done before our own call below, since that call is a release and stops the
  // server.
  waitpid(peer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  writeCacheFrame(fd, frame(1, {}));
  static CacheFrame answer;
  ASSERT_EQ(readCacheFrame(fd, &answer), 0);
  EXPECT_EQ(answer.value, uint32_t(server));
  close(fd);
  waitpid(server, &status, 0);
  close(listenFd);
  closeStore(store_);  // the server's copy of the lock is gone with it
  store_ = nullptr;
  int error = 0;
  ASSERT_EQ(openStore((root_ + "/c").c_str(), 1 << 20, &store_, &error), kOpenOk);
  // The server stored in its own process, so this process's old store object could not have shown
  // a planted entry. Reopening reads the directory itself.
  EXPECT_EQ(storeEntryCount(store_), 0);
}

}  // namespace
