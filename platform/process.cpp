// Child programs: the search in the program directory and along PATH,
// fork/exec, wait, and the termination type. A
// pipe tells "could not start" from "started": the child writes errno to it
// when exec fails, and exec closes it otherwise. A second pipe, passed in
// TABIRO_RESIDENT_FD, carries the resident announcement.
#include "platform/process.h"
#include "platform/bounded.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/program_search.h"
#include "platform/textstream.h"
#include "platform/workdir.h"

extern char** environ;

namespace {

const char* const kResidentVariable = "TABIRO_RESIDENT_FD";

// The terminal's hooks around every child, set once for the process.
ChildTerminalHook gBefore = nullptr;
ChildTerminalHook gAfter = nullptr;
int gFailCountdown = 0;  // the tests' fault hook: the nth child start fails
bool gUnattended = false;  // the children's standard streams are the null device

bool injectedFailure() {
  if (gFailCountdown <= 0) return false;
  return --gFailCountdown == 0;
}

// The environment of the child: ours without TABIRO_RESIDENT_FD, with the
// given entries added (null: none; an entry replaces ours of its name).
bool namedBy(const char* entry, const char* other) {
  size_t n = strcspn(entry, "=");
  return strncmp(entry, other, n) == 0 && other[n] == '=';
}

char** childEnvironment(const char* first, const char* second) {
  size_t n = 0;
  while (environ && environ[n]) ++n;
  char** env = static_cast<char**>(hostAlloc((n + 3) * sizeof(char*)));
  if (!env) return nullptr;
  size_t k = 0, vlen = strlen(kResidentVariable);
  for (size_t i = 0; i < n; ++i) {
    bool resident = strncmp(environ[i], kResidentVariable, vlen) == 0 && environ[i][vlen] == '=';
    bool replaced = (first && namedBy(first, environ[i])) || (second && namedBy(second, environ[i]));
    if (!resident && !replaced) env[k++] = environ[i];
  }
  for (const char* entry : {first, second})
    if (entry) env[k++] = const_cast<char*>(entry);
  env[k] = nullptr;
  return env;
}

// In the child: default signal handling, then exec; errno to the parent.
[[noreturn]] void execChild(const char* path, char* const argv[], char** env, int errorFd,
                            int inputFd) {
  if (gUnattended) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      if (dup2(null, fd) < 0) _exit(127);
    if (null > STDERR_FILENO) close(null);
  }
  if (inputFd >= 0 && dup2(inputFd, STDIN_FILENO) < 0) _exit(127);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, env);
  int e = errno;
  ssize_t ignored = write(errorFd, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

int waitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

// True when the child wrote its byte; never blocks, since a resident part
// that detached may still hold the write end.
bool announcedResident(int readFd) {
  char byte;
  return read(readFd, &byte, 1) == 1;
}

struct Pipes {
  int error[2] = {-1, -1};
  int resident[2] = {-1, -1};
  int input[2] = {-1, -1};  // the child's standard input, when it is fed
};

void closePipes(Pipes* p) {
  int* fds[] = {&p->error[0], &p->error[1], &p->resident[0], &p->resident[1],
                &p->input[0], &p->input[1]};
  for (int* fd : fds)
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
}

// The error pipe closes on exec; the resident write end is inherited.
bool openPipes(Pipes* p) {
  if (pipe2(p->error, O_CLOEXEC) != 0) return false;
  if (pipe2(p->resident, O_CLOEXEC) != 0) return false;
  int flags = fcntl(p->resident[1], F_GETFD);
  fcntl(p->resident[0], F_SETFL, O_NONBLOCK);
  return fcntl(p->resident[1], F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

// The whole input goes into the pipe before the child starts, so the
// parent never blocks on a child that does not read; hence the bound.
bool feedInput(Pipes* p, const char* input, size_t length) {
  if (pipe2(p->input, O_CLOEXEC) != 0) return false;
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(p->input[1], input + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  close(p->input[1]);
  p->input[1] = -1;
  return true;
}

// Forks and execs; the child's pid, or -1 when it did not start (then
// already reaped). The ending signals are held off until the pid is noted:
// a signal that ends us before would leave the child running, and it may
// run before the parent returns from fork.
pid_t startChild(const char* path, char* const argv[], Pipes* p, char** env) {
  sigset_t ending, before;
  hostEndingSignals(&ending);
  sigprocmask(SIG_BLOCK, &ending, &before);
  pid_t pid = fork();
  if (pid == 0) execChild(path, argv, env, p->error[1], p->input[0]);
  if (pid > 0) hostNoteRunningChild(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) return -1;
  close(p->error[1]);
  p->error[1] = -1;
  if (p->resident[1] >= 0) close(p->resident[1]);
  p->resident[1] = -1;
  int e = 0;
  ssize_t got;
  do got = read(p->error[0], &e, sizeof e);
  while (got < 0 && errno == EINTR);
  if (got == 0) return pid;
  waitChild(pid);
  hostNoteRunningChild(0);
  return -1;
}

// Starts the child and waits for its end; -1 when it did not start.
int startAndWait(const char* path, char* const argv[], Pipes* p, char** env, ChildResult* result) {
  pid_t pid = startChild(path, argv, p, env);
  if (pid < 0) return -1;
  int status = waitChild(pid);
  hostNoteRunningChild(0);
  if (status < 0) return -1;
  hostChildResult(status, result);
  if (result->termination == kChildNormal && announcedResident(p->resident[0]))
    result->termination = kChildResident;
  return 0;
}

bool openInput(Pipes* p, const ChildInput* input) {
  return !input || feedInput(p, input->bytes, input->length);
}

int runFound(const char* path, char* const argv[], const ChildInput* input, ChildResult* result) {
  Pipes p;
  if (!openPipes(&p) || !openInput(&p, input)) {
    closePipes(&p);
    return -1;
  }
  char entry[64];
  snprintf(entry, sizeof entry, "%s=%d", kResidentVariable, p.resident[1]);
  char** env = childEnvironment(entry, nullptr);
  ChildWait wait;
  hostBeginChildWait(&wait);
  int rc = env ? startAndWait(path, argv, &p, env, result) : -1;
  hostEndChildWait(&wait);
  hostFree(env);
  closePipes(&p);
  return rc;
}

// A program found for name, after the checks every start makes; false
// when it cannot start.
bool startable(const char* name, char* const argv[], const ChildInput* input, char* path,
               size_t size) {
  if (input && input->length > kChildInputMax) return false;
  if (injectedFailure()) return false;
  return argv && argv[0] && hostFindProgram(name, path, size) == 0;
}

}  // namespace

int hostFindProgram(const char* name, char* out, size_t size) {
  return findProgramIn(name, hostProgramDir(), getenv("PATH"), out, size);
}

int hostRunChild(const char* name, char* const argv[], ChildResult* result) {
  return hostRunChildWithInput(name, argv, nullptr, result);
}

int hostRunChildWithInput(const char* name, char* const argv[], const ChildInput* input,
                          ChildResult* result) {
  char path[PATH_MAX];
  if (!startable(name, argv, input, path, sizeof path)) return -1;
  return runFound(path, argv, input, result);
}

int hostStartChild(const char* name, char* const argv[], const ChildInput* input,
                   const char* environmentEntry, int* pid) {
  char path[PATH_MAX];
  if (!startable(name, argv, input, path, sizeof path)) return -1;
  Pipes p;
  if (pipe2(p.error, O_CLOEXEC) != 0 || !openInput(&p, input)) {
    closePipes(&p);
    return -1;
  }
  char** env = childEnvironment(environmentEntry, nullptr);
  pid_t started = env ? startChild(path, argv, &p, env) : -1;
  hostFree(env);
  closePipes(&p);
  if (started < 0) return -1;
  *pid = started;
  return 0;
}

void hostBeginChildWait(ChildWait* wait) {
  textFlush(textStdout());
  textFlush(textStderr());
  if (gBefore) gBefore();
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &wait->savedInterrupt);
}

void hostEndChildWait(ChildWait* wait) {
  sigaction(SIGINT, &wait->savedInterrupt, nullptr);
  if (gAfter) gAfter();
}

void hostChildResult(int waitStatus, ChildResult* result) {
  if (WIFSIGNALED(waitStatus)) {
    int sig = WTERMSIG(waitStatus);
    result->status = (128 + sig) & 0xFF;
    result->termination = sig == SIGINT ? kChildInterrupted : kChildSignalled;
  } else {
    result->status = WEXITSTATUS(waitStatus) & 0xFF;
    result->termination = kChildNormal;
  }
}

void setChildTerminalHooks(ChildTerminalHook before, ChildTerminalHook after) {
  gBefore = before;
  gAfter = after;
}

void childTerminalHooks(ChildTerminalHook* before, ChildTerminalHook* after) {
  *before = gBefore;
  *after = gAfter;
}

void setChildrenUnattended(bool on) { gUnattended = on; }

void hostFailChildStartAt(int n) { gFailCountdown = n > 0 ? n : 0; }

int hostAnnounceResident() {
  const char* text = getenv(kResidentVariable);
  if (!text || !*text) return -1;
  char* end = nullptr;
  long fd = strtol(text, &end, 10);
  struct stat st;
  if (*end || fd < 0 || fd > INT_MAX || fstat(int(fd), &st) != 0 || !S_ISFIFO(st.st_mode))
    return -1;
  char byte = 'R';
  ssize_t n;
  do n = write(int(fd), &byte, 1);
  while (n < 0 && errno == EINTR);
  close(int(fd));
  unsetenv(kResidentVariable);
  return n == 1 ? 0 : -1;
}
