// The work directory and the clean-up that removes it. The removal runs in
// signal handlers, so it uses only async-signal-safe calls: openat,
// getdents64, unlinkat, on fixed buffers and directory handles, never
// following a symbolic link out of the directory.
#include "platform/workdir.h"
#include "platform/bounded.h"
#include "platform/text_code.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

namespace {

const int kMaxCleanups = 8;  // the terminal and the cache server use two
const int kMaxDepth = 16;  // deeper trees are left; work files are flat
const char kPrivateName[] = "tabiro-XXXXXX";
// Every signal whose default ends the process: each way out restores the
// terminal and removes the directory, then ends as the signal would have
// (a core dump included). SIGPIPE among them: the writes whose result is
// checked (the cache socket) do not raise it.
const int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGABRT, SIGBUS,
                        SIGFPE,  SIGILL,  SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE, SIGTRAP,
                        SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
// A child that outlives the browser would go on writing into the removed
// directory or hold the terminal: every signal that ends the browser ends
// it too (SIGTERM and SIGHUP passed on as they came, the rest as SIGTERM,
// which ends a child cleanly where a fault's signal would dump its core),
// and it gets this long to end before it is killed.
const int kChildGraceMs = 2000;
const int kChildPollMs = 20;

char gPrefix[kWorkPrefixMax + 1];
char gDirectory[kWorkPrefixMax + 1];
ExitCleanupFn gCleanups[kMaxCleanups];
volatile sig_atomic_t gCleanupCount = 0;
volatile sig_atomic_t gCleanedUp = 0;
pid_t gOwner = 0;  // a forked child that exits must not take our directory
volatile sig_atomic_t gRunningChild = 0;
bool gInstalled = false;

const char* firstSet(const char* a, const char* b, const char* c) {
  if (a && *a) return a;
  if (b && *b) return b;
  return c && *c ? c : nullptr;
}

void removeTree(int dirFd, int depth);

void removeEntry(int dirFd, const char* name, unsigned char type, int depth) {
  if (!strcmp(name, ".") || !strcmp(name, "..")) return;
  struct stat st;
  if (type == DT_UNKNOWN && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
    type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
  if (type != DT_DIR) {
    unlinkat(dirFd, name, 0);
    return;
  }
  int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return;
  if (depth < kMaxDepth) removeTree(sub, depth + 1);
  close(sub);
  unlinkat(dirFd, name, AT_REMOVEDIR);
}

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Every entry of the open directory, removed; repeats until it is empty.
void removeTree(int dirFd, int depth) {
  alignas(8) char buffer[2048];
  for (;;) {
    lseek(dirFd, 0, SEEK_SET);
    long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (n <= 0) return;
    bool removedAny = false;
    for (long off = 0; off < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buffer + off);
      if (strcmp(d->d_name, ".") && strcmp(d->d_name, "..")) removedAny = true;
      removeEntry(dirFd, d->d_name, d->d_type, depth);
      off += d->d_reclen;
    }
    if (!removedAny) return;
  }
}

void runCleanups() {
  if (gCleanedUp || getpid() != gOwner) return;
  gCleanedUp = 1;
  for (int i = 0; i < gCleanupCount; ++i) gCleanups[i]();
  hostRemoveWorkDirectory();
}

void atExit() { runCleanups(); }

void pause(int ms) {
  struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe: kill, waitpid and nanosleep only.
void endRunningChild(int sig) {
  pid_t pid = gRunningChild;
  if (pid <= 0 || getpid() != gOwner) return;
  kill(pid, sig == SIGHUP ? SIGHUP : SIGTERM);
  for (int waited = 0; waited < kChildGraceMs; waited += kChildPollMs) {
    int status;
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    pause(kChildPollMs);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void onSignal(int sig) {
  int saved = errno;
  endRunningChild(sig);
  runCleanups();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved;
}

void installHandler(int sig) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int other : kSignals) sigaddset(&sa.sa_mask, other);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void workDirectoryBase(const char* setting, const char* tmp, const char* temp, char* out,
                       PathFlavour flavour) {
  out[0] = '\0';
  const char* base = firstSet(setting, tmp, temp);
  if (!base) return;
  size_t n = textCutLength(hostTextCode(), base, kWorkBaseCopy);
  memcpy(out, base, n);
  out[n] = '\0';
  if (!endsWithSeparator(out, flavour)) {
    out[n] = pathSeparator(flavour);
    out[n + 1] = '\0';
  }
}

namespace {

// Makes the private directory inside base (a directory ending in the
// separator) into dir; false when it does not fit or cannot be made.
bool makePrivateIn(const char* base, char* dir) {
  if (!base[0] || strlen(base) + strlen(kPrivateName) + 1 > kWorkPrefixMax) return false;
  strcpy(dir, base);
  strcat(dir, kPrivateName);
  return mkdtemp(dir) != nullptr;
}

}  // namespace

// The candidates in their order: setting 309, TMP, TEMP, TMPDIR, /tmp. A
// base that cannot hold the private directory (too long, not there, not
// writable) gives way to the next.
int hostInitWorkDirectory(const char* setting, char* out, size_t size) {
  const char* candidates[] = {setting, getenv("TMP"), getenv("TEMP"), getenv("TMPDIR"), "/tmp"};
  char dir[kWorkPrefixMax + 1];
  bool made = false;
  for (const char* candidate : candidates) {
    if (!candidate || !*candidate) continue;
    char base[kWorkPrefixMax + 1];
    workDirectoryBase(candidate, nullptr, nullptr, base, kHostFlavour);
    // A cut base would name another directory: only a whole one is tried.
    if (strlen(candidate) > size_t(kWorkBaseCopy)) continue;
    if ((made = makePrivateIn(base, dir))) break;
  }
  if (!made) return -1;
  hostRemoveWorkDirectory();
  strcpy(gDirectory, dir);
  strcpy(gPrefix, dir);
  strcat(gPrefix, "/");
  gCleanedUp = 0;
  installExitHandlers();
  return boundedCopy(out, size, gPrefix) < size ? 0 : -1;
}

const char* hostWorkDirectory() { return gPrefix; }

void hostRemoveWorkDirectory() {
  if (!gDirectory[0]) return;
  int fd = open(gDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    removeTree(fd, 0);
    close(fd);
  }
  rmdir(gDirectory);
  gDirectory[0] = '\0';
  gPrefix[0] = '\0';
}

int addExitCleanup(ExitCleanupFn fn) {
  if (!fn || gCleanupCount >= kMaxCleanups) return -1;
  gCleanups[gCleanupCount] = fn;
  gCleanupCount = gCleanupCount + 1;
  installExitHandlers();
  return 0;
}

void hostNoteRunningChild(int pid) { gRunningChild = pid; }

void hostEndingSignals(sigset_t* set) {
  sigemptyset(set);
  for (int sig : kSignals) sigaddset(set, sig);
}

void installExitHandlers() {
  gOwner = getpid();
  if (gInstalled) return;
  gInstalled = true;
  atexit(atExit);
  for (int sig : kSignals) installHandler(sig);
}
