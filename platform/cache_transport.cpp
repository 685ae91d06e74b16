// The cache interrupt over a Unix-domain socket (see cache_transport.h for
// the framing). The client side is the host machine's handler for the
// interrupt; the server side is used by the resident cache program.
#include "platform/cache_transport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/private_folder.h"
#include "platform/socket_io.h"
#include "platform/workdir.h"

namespace {

// A server answers in milliseconds; one that has not in a few seconds is
// stuck (stopped, wedged) and every page would wait as long again.
enum { kReplyTimeoutSeconds = 3, kGoneWaitMs = 2000, kPollMs = 10 };

uintptr_t gServerId = 0;  // the process id function 1 last reported
bool gGaveUp = false;     // a reply timed out: no more calls this run
bool gTimedOut = false;   // the last exchange ended on the timeout

bool socketAddress(int interruptNumber, sockaddr_un* addr) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  return cacheSocketPath(interruptNumber, addr->sun_path, sizeof addr->sun_path) == 0;
}

int connectTo(int interruptNumber) {
  sockaddr_un addr;
  if (!socketAddress(interruptNumber, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval tv{kReplyTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A text of a register into the frame; false when it is too long.
bool addText(CacheFrame* f, uintptr_t text) {
  const char* s = text ? reinterpret_cast<const char*>(text) : "";
  size_t n = strlen(s);
  if (n > kCacheUrlMax) return false;
  memcpy(f->texts[f->count++], s, n + 1);
  return true;
}

bool buildRequest(const Regs* in, CacheFrame* f) {
  f->value = uint32_t(in->ax & 0xFFFF);
  f->count = 0;
  switch (f->value) {
    case kCacheRelease: return true;
    case kCacheStore: return addText(f, in->bx) && addText(f, in->si) && addText(f, in->di);
    case kCacheLookUp: return addText(f, in->bx);
    default: return false;
  }
}

// One request and its response; false when no server answered.
bool exchange(int interruptNumber, const CacheFrame* request, CacheFrame* response) {
  if (gGaveUp) return false;
  int fd = connectTo(interruptNumber);
  if (fd < 0) return false;
  gTimedOut = false;
  bool ok = writeCacheFrame(fd, request) == 0 && readCacheFrame(fd, response) == 0;
  close(fd);
  if (!ok && gTimedOut) gGaveUp = true;
  return ok;
}

void copyResult(uintptr_t buffer, const char* text) {
  if (buffer) memcpy(reinterpret_cast<char*>(buffer), text, strlen(text) + 1);
}

// Function 3's answer: found only with two paths that fit the path fields.
void applyLookUp(const CacheFrame* r, Regs* out) {
  bool fits = r->count >= 2 && strlen(r->texts[0]) <= kPathMax &&
              strlen(r->texts[1]) <= kPathMax;
  if (r->value != kCacheOk || !fits) {
    out->ax = r->value != kCacheOk ? r->value : uint32_t(kCacheRefused);
    return;
  }
  copyResult(out->si, r->texts[0]);
  copyResult(out->di, r->texts[1]);
  out->ax = kCacheOk;
}

void clientInterrupt(int number, const Regs* in, Regs* out) {
  *out = *in;
  static CacheFrame request, response;  // one thread; too big for a frame
  bool lookUp = (in->ax & 0xFFFF) == kCacheLookUp;
  out->ax = lookUp ? kCacheRefused : 0;
  if (!buildRequest(in, &request) || !exchange(number, &request, &response)) return;
  if (lookUp) applyLookUp(&response, out);
  else if (request.value == kCacheRelease) out->ax = gServerId = response.value;
}

// Exited but not yet reaped: a detached server's parent is init, and an
// init that does not reap leaves it so for good.
bool zombie(pid_t pid) {
#if defined(__linux__)
  char path[32], stat[256];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = fopen(path, "re");
  if (!f) return false;
  size_t n = fread(stat, 1, sizeof stat - 1, f);
  fclose(f);
  stat[n] = '\0';
  const char* end = strrchr(stat, ')');  // the name may hold blanks and parentheses
  return end && end[1] == ' ' && end[2] == 'Z';
#else
  (void)pid;
  return false;
#endif
}

bool alive(pid_t pid) {
  int status;
  if (waitpid(pid, &status, WNOHANG) == pid) return false;  // our own child, reaped
  if (kill(pid, 0) != 0) return false;
  if (!zombie(pid)) return true;
  // It exited after the waitpid: reap it too when it is our own child, or
  // it stays behind as a zombie (for any other parent this does nothing).
  waitpid(pid, &status, WNOHANG);
  return false;
}

bool waitGone(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += kPollMs) {
    if (!alive(pid)) return true;
    usleep(kPollMs * 1000);
  }
  return !alive(pid);
}

}  // namespace

int cacheSocketPath(int interruptNumber, char* out, size_t size) {
  char dir[96];
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    snprintf(dir, sizeof dir, "%s", runtime);
  } else {
    snprintf(dir, sizeof dir, "/tmp/tabiro-%u", unsigned(getuid()));
    if (mkdir(dir, 0700) != 0 && errno != EEXIST) return -1;
  }
  if (hostCheckPrivateFolder(dir, nullptr) != kFolderPrivate) return -1;
  int n = snprintf(out, size, "%s/tbcache-%02X.sock", dir, unsigned(interruptNumber & 0xFF));
  return n >= 0 && size_t(n) < size ? 0 : -1;
}

int writeCacheFrame(int fd, const CacheFrame* f) {
  if (f->count > kCacheTexts) return -1;
  unsigned char head[6];
  putLittleEndian(head, f->value, 4);
  putLittleEndian(head + 4, f->count, 2);
  if (!socketSendAll(fd, head, sizeof head, &gTimedOut)) return -1;
  for (int i = 0; i < f->count; ++i) {
    size_t n = strnlen(f->texts[i], kCacheUrlMax + 1);
    if (n > kCacheUrlMax) return -1;
    unsigned char len[2];
    putLittleEndian(len, uint32_t(n), 2);
    if (!socketSendAll(fd, len, 2, &gTimedOut) ||
        !socketSendAll(fd, f->texts[i], n, &gTimedOut))
      return -1;
  }
  return 0;
}

int readCacheFrame(int fd, CacheFrame* f) {
  unsigned char head[6];
  if (!socketRecvAll(fd, head, sizeof head, &gTimedOut)) return -1;
  f->value = getLittleEndian(head, 4);
  f->count = uint16_t(getLittleEndian(head + 4, 2));
  if (f->count > kCacheTexts) return -1;
  for (int i = 0; i < f->count; ++i) {
    unsigned char len[2];
    if (!socketRecvAll(fd, len, 2, &gTimedOut)) return -1;
    size_t n = getLittleEndian(len, 2);
    if (n > kCacheUrlMax || !socketRecvAll(fd, f->texts[i], n, &gTimedOut)) return -1;
    f->texts[i][n] = '\0';
    if (strlen(f->texts[i]) != n) return -1;  // a NUL inside a text
  }
  return 0;
}

namespace {

// The server of the loaded cache, stopped at an exit that skips the
// ordinary release (a signal): otherwise it stays resident and holds the
// socket, and no later start can load the cache.
sockaddr_un gLoadedAddress;
volatile sig_atomic_t gLoaded = 0;

// Async-signal-safe: function 1 by hand, then the process it names ends.
void stopLoadedServer() {
  if (!gLoaded) return;
  gLoaded = 0;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  const unsigned char release[6] = {kCacheRelease, 0, 0, 0, 0, 0};
  unsigned char head[6];
  if (connect(fd, reinterpret_cast<sockaddr*>(&gLoadedAddress), sizeof gLoadedAddress) == 0 &&
      socketSendAll(fd, release, sizeof release, &gTimedOut) &&
      socketRecvAll(fd, head, sizeof head, &gTimedOut)) {
    pid_t pid = pid_t(getLittleEndian(head, 4));
    if (pid > 1 && pid != getpid()) kill(pid, SIGTERM);
  }
  close(fd);
}

}  // namespace

void installCacheTransport(int interruptNumber) {
  setInterruptHandler(interruptNumber, clientInterrupt);
  static bool cleanupAdded = false;
  if (!socketAddress(interruptNumber, &gLoadedAddress)) return;
  if (!cleanupAdded) cleanupAdded = addExitCleanup(stopLoadedServer) == 0;
  gLoaded = 1;
}

void removeCacheTransport(int interruptNumber) {
  setInterruptHandler(interruptNumber, nullptr);
  gLoaded = 0;
  gGaveUp = false;
}

bool cacheTransportGaveUp() { return gGaveUp; }

void releaseResidentBlock(uintptr_t block) {
  if (block == 0 || block != gServerId) return;
  gServerId = 0;
  pid_t pid = pid_t(block);
  if (pid <= 1 || pid == getpid()) return;
  if (waitGone(pid, kGoneWaitMs)) return;
  kill(pid, SIGTERM);
  if (!waitGone(pid, kGoneWaitMs)) kill(pid, SIGKILL);
  waitGone(pid, kGoneWaitMs);
}

int cacheListen(int interruptNumber) {
  sockaddr_un addr;
  if (!socketAddress(interruptNumber, &addr)) return -1;
  int live = connectTo(interruptNumber);
  if (live >= 0) {  // another server answers there: leave it alone
    close(live);
    return -1;
  }
  unlink(addr.sun_path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      chmod(addr.sun_path, 0600) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int cacheAccept(int listenFd) {
  for (;;) {
    int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return -1;
    if (cachePeerIsSameUser(fd)) return fd;
    close(fd);
  }
}

bool cachePeerIsSameUser(int fd) {
#if defined(SO_PEERCRED)
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
#else
  uid_t uid;
  gid_t gid;
  return getpeereid(fd, &uid, &gid) == 0 && uid == getuid();
#endif
}
