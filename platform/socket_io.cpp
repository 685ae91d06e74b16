// Whole-buffer socket exchanges and the frames' little-endian words.
#include "platform/socket_io.h"

#include <sys/socket.h>

#include <cerrno>

namespace {

// Reads errno, so it must run straight after the failed call, before anything else can change it.
void noteTimeout(bool* timedOut) {
  if (timedOut && (errno == EAGAIN || errno == EWOULDBLOCK)) *timedOut = true;
}

}  // namespace

bool socketSendAll(int fd, const void* data, size_t size, bool* timedOut) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // With MSG_NOSIGNAL a peer that hung up gives an EPIPE error here instead of a SIGPIPE that
    // would end the process.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) noteTimeout(timedOut);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool socketRecvAll(int fd, void* data, size_t size, bool* timedOut) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) noteTimeout(timedOut);
    // 0 is the peer's hang-up, even mid-buffer; the bytes already received stay in data.
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

void putLittleEndian(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t getLittleEndian(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  // Widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow int; bytes
  // must not exceed 4.
  for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}
