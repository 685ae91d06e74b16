/*
 * Checks the byte-order helpers and the whole-buffer send and receive over a connected pair of
 * Unix sockets. What enters at one end must leave at the other, while a closed peer and an expired
 * receive timeout both return false. The timedOut flag tells those two apart.
 */
#include "platform/socket_io.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Pair {
  int fd[2] = {-1, -1};
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
};

TEST(SocketIo, LittleEndianWords) {
  struct Case {
    uint32_t value;
    int bytes;
    unsigned char expected[4];
    uint32_t readBack;
  } cases[] = {
      {0x12345678u, 4, {0x78, 0x56, 0x34, 0x12}, 0x12345678u},
      {0xBEEFu, 2, {0xEF, 0xBE, 0, 0}, 0xBEEFu},
      {0x1ABCDu, 2, {0xCD, 0xAB, 0, 0}, 0xABCDu},  // only the low bytes go
      {0, 4, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // Zeroed first, so comparing four bytes also shows that a two-byte write leaves out[2] and
    // out[3] alone.
    unsigned char out[4] = {};
    putLittleEndian(out, c.value, c.bytes);
    EXPECT_EQ(memcmp(out, c.expected, 4), 0) << c.value;
    EXPECT_EQ(getLittleEndian(out, c.bytes), c.readBack) << c.value;
  }
}

TEST(SocketIo, WholeBufferCrossesAndAHangUpFails) {
  Pair p;
  const char text[] = "order";
  bool timedOut = false;
  ASSERT_TRUE(socketSendAll(p.fd[0], text, sizeof text, &timedOut));
  char got[sizeof text] = {};
  ASSERT_TRUE(socketRecvAll(p.fd[1], got, sizeof got, &timedOut));
  EXPECT_STREQ(got, text);
  EXPECT_FALSE(timedOut);
  close(p.fd[0]);
  // Marks the end as closed, so the destructor does not close that number again.
  p.fd[0] = -1;
  EXPECT_FALSE(socketRecvAll(p.fd[1], got, 1, &timedOut));  // hang-up
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(socketSendAll(p.fd[1], text, sizeof text));  // no SIGPIPE either
}

TEST(SocketIo, AReceiveTimeoutIsNoted) {
  Pair p;
  // 20000 microseconds; the peer stays open and silent, so only this limit ends the wait.
  timeval tv{0, 20000};
  ASSERT_EQ(setsockopt(p.fd[1], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv), 0);
  char got[4];
  bool timedOut = false;
  EXPECT_FALSE(socketRecvAll(p.fd[1], got, sizeof got, &timedOut));
  EXPECT_TRUE(timedOut);
}

}  // namespace
