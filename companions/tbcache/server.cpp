// The resident part's loop: one request per connection, answered from the
// store. Function codes are a table of handlers; an unknown code is
// answered "refused" (AX 1) and changes nothing.
#include "companions/tbcache/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "companions/tbcache/store.h"
#include "platform/machine_calls.h"

namespace {

enum {
  kPeerTimeoutSeconds = 5,  // a silent peer must not hold the browser's next call
  kAcceptRetryMs = 100,
  kOwnerCheckMs = 500,  // how soon a server whose browser was killed ends
};

void answer(CacheFrame* response, uint32_t ax) {
  response->value = ax;
  response->count = 0;
}

ServeResult release(CacheStore*, const CacheFrame*, CacheFrame* response) {
  answer(response, uint32_t(getpid()));  // the browser makes sure this process is gone
  return kServeStop;
}

ServeResult store(CacheStore* s, const CacheFrame* request, CacheFrame* response) {
  bool ok = request->count == 3 &&
            storeEntry(s, request->texts[0], request->texts[1], request->texts[2]) == kStoreOk;
  answer(response, ok ? kCacheOk : kCacheRefused);
  return kServeContinue;
}

ServeResult lookUp(CacheStore* s, const CacheFrame* request, CacheFrame* response) {
  answer(response, kCacheRefused);
  if (request->count == 1 && lookUpEntry(s, request->texts[0], response->texts[0],
                                         response->texts[1], kPathField) == 0) {
    response->value = kCacheOk;
    response->count = 2;
  }
  return kServeContinue;
}

struct Function {
  uint32_t code;
  ServeResult (*handle)(CacheStore*, const CacheFrame*, CacheFrame*);
};

const Function kFunctions[] = {
    {kCacheRelease, release}, {kCacheStore, store}, {kCacheLookUp, lookUp}};

void setTimeouts(int fd) {
  timeval tv{kPeerTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

ServeResult answerRequest(CacheStore* s, const CacheFrame* request, CacheFrame* response) {
  for (const Function& f : kFunctions)
    if (f.code == request->value) return f.handle(s, request, response);
  answer(response, kCacheRefused);
  return kServeContinue;
}

ServeResult serveConnection(CacheStore* s, int fd, int listenFd, const char* socketPath) {
  static CacheFrame request, response;  // one thread; too big for the stack
  setTimeouts(fd);
  ServeResult r = kServeContinue;
  // A frame that does not read (too long, cut short, a NUL inside) gets
  // no answer; the client takes that as "not found".
  if (readCacheFrame(fd, &request) == 0) {
    r = answerRequest(s, &request, &response);
    if (r == kServeStop) {  // gone before the answer, so a new start can listen
      if (socketPath) unlink(socketPath);
      if (listenFd >= 0) close(listenFd);
    }
    writeCacheFrame(fd, &response);
  }
  close(fd);
  return r;
}

namespace {

bool ownerGone(pid_t owner) { return owner > 1 && kill(owner, 0) != 0 && errno == ESRCH; }

// True when a connection waits; false after a quiet while.
bool connectionWaits(int listenFd) {
  pollfd p{listenFd, POLLIN, 0};
  int n;
  do n = poll(&p, 1, kOwnerCheckMs);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

}  // namespace

void runServer(CacheStore* s, int listenFd, const char* socketPath, pid_t owner) {
  for (;;) {
    if (!connectionWaits(listenFd)) {
      if (!ownerGone(owner)) continue;
      // The browser ended without its release (kill -9): nobody would
      // release this server, and it would hold the socket from the next.
      if (socketPath) unlink(socketPath);
      return;
    }
    int fd = cacheAccept(listenFd);
    if (fd < 0) {  // out of descriptors and the like: wait, never give up
      usleep(kAcceptRetryMs * 1000);
      continue;
    }
    if (serveConnection(s, fd, listenFd, socketPath) == kServeStop) return;
  }
}
