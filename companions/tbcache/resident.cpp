// Going resident. Everything that can fail is tried in the foreground, so
// the browser gets a non-zero status and the user a reason; the server is
// forked only with its store locked and its socket listening, and the
// foreground exits once the server has said it is serving.
#include "companions/tbcache/resident.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "companions/tbcache/server.h"
#include "companions/tbcache/store.h"
#include "platform/bounded.h"
#include "platform/cache_transport.h"
#include "platform/process.h"

namespace {

char gSocketPath[sizeof(sockaddr_un{}.sun_path)];

// The socket file goes with the server, however it is ended.
void onSignal(int) {
  unlink(gSocketPath);
  _exit(0);
}

bool serverAnswers(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  boundedCopy(addr.sun_path, sizeof addr.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool live = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) close(fd);
  return live;
}

// A server left by a browser that was killed ends within a moment of it;
// a start right after is given that moment before it is refused.
constexpr int kOrphanWaitMs = 2000;
constexpr int kOrphanPollMs = 50;

bool serverAnswersOn(const char* path) {
  for (int waited = 0; waited < kOrphanWaitMs; waited += kOrphanPollMs) {
    if (!serverAnswers(path)) return false;
    usleep(kOrphanPollMs * 1000);
  }
  return serverAnswers(path);
}

ResidentResult fromOpen(StoreOpenResult r) {
  switch (r) {
    case kOpenOk:
      return kResidentOk;
    case kOpenNameTooLong:
      return kResidentDirTooLong;
    case kOpenBusy:
      return kResidentDirBusy;
    default:
      return kResidentDirUnusable;
  }
}

// A daemon: its own session, no terminal, no stdio, no working directory
// that would keep a file system busy.
void detach() {
  setsid();
  int ignored = chdir("/");
  (void)ignored;
  umask(077);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd < 3 && null >= 0; ++fd) dup2(null, fd);
  if (null > 2) close(null);
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void serve(CacheStore* store, int listenFd, int readyFd, pid_t owner) {
  detach();
  hostAnnounceResident();  // the parent process sees termination type "resident"
  char ready = 'R';
  ssize_t ignored = write(readyFd, &ready, 1);  // a parent gone early needs no word
  (void)ignored;
  close(readyFd);
  runServer(store, listenFd, gSocketPath, owner);
  closeStore(store);
  _exit(0);
}

// Forks the server and waits for its word.
ResidentResult forkServer(CacheStore* store, int listenFd, int* error) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    *error = errno;
    return kResidentNoFork;
  }
  fflush(nullptr);
  pid_t owner = getppid();  // the browser that runs this program
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    serve(store, listenFd, ready[1], owner);
  }
  if (pid < 0) *error = errno;
  close(ready[1]);
  char byte = 0;
  ssize_t got = -1;
  do got = pid > 0 ? read(ready[0], &byte, 1) : -1;
  while (got < 0 && errno == EINTR);
  close(ready[0]);
  return got == 1 ? kResidentOk : kResidentNoFork;
}

}  // namespace

ResidentResult goResident(TbcacheOptions* o, int* error) {
  *error = 0;
  if (!o->dir[0] && defaultCacheDir(o->dir, sizeof o->dir) != 0) return kResidentNoDir;
  if (cacheSocketPath(o->interruptNumber, gSocketPath, sizeof gSocketPath) != 0)
    return kResidentNoSocket;
  if (serverAnswersOn(gSocketPath)) return kResidentAlready;
  CacheStore* store = nullptr;
  ResidentResult r = fromOpen(openStore(o->dir, o->sizeBound, &store, error));
  if (r != kResidentOk) return r;
  setStoreMaxAge(store, o->maxAge);
  int listenFd = cacheListen(o->interruptNumber);
  if (listenFd < 0) {
    *error = errno;
    r = kResidentNoSocket;
  } else {
    r = forkServer(store, listenFd, error);
  }
  if (listenFd >= 0) {
    close(listenFd);
    if (r != kResidentOk) unlink(gSocketPath);  // ours, and nobody serves it
  }
  closeStore(store);  // the server holds its own copy and the lock
  return r;
}
