// A child that stays after its first run (resident_child.h): the offer of
// a socket pair, the request and reply frames, the kept children ended at
// exit, and the child's side of the pair.
#include "platform/resident_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/socket_io.h"
#include "platform/workdir.h"

namespace {

// A child that hung up ends within a moment; one that has not after this
// is stuck and is killed.
enum { kEndWaitMs = 1000, kPollMs = 5 };

// The children kept at this moment, for the exit and signal clean-up,
// which may read them at any time: one per program that stays (netgrab
// is the only one), with room for a second.
enum { kKeptMax = 2 };
volatile sig_atomic_t gKeptPid[kKeptMax];
volatile sig_atomic_t gKeptFd[kKeptMax];
bool gCleanupAdded = false;

void napMs(int ms) {
  timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe: waitpid, kill and nanosleep only. The wait status,
// or -1 when the process was not ours to wait for.
int endProcess(pid_t pid, int graceMs) {
  int status = 0;
  for (int waited = 0;; waited += kPollMs) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
    if (waited >= graceMs) break;
    napMs(kPollMs);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

void endKeptChildren() {
  for (int i = 0; i < kKeptMax; ++i) {
    pid_t pid = gKeptPid[i];
    if (pid <= 0) continue;
    gKeptPid[i] = 0;
    close(gKeptFd[i]);
    endProcess(pid, kEndWaitMs);
  }
}

void noteKept(const ResidentChild& child) {
  if (!gCleanupAdded) gCleanupAdded = addExitCleanup(endKeptChildren) == 0;
  for (int i = 0; i < kKeptMax; ++i) {
    if (gKeptPid[i] > 0) continue;
    gKeptFd[i] = child.fd;
    gKeptPid[i] = child.pid;
    return;
  }
}

void forgetKept(ResidentChild* child) {
  for (int i = 0; i < kKeptMax; ++i)
    if (gKeptPid[i] == child->pid) gKeptPid[i] = 0;
  if (child->fd >= 0) close(child->fd);
  *child = ResidentChild{};
}

bool readStatus(int fd, int* status) {
  unsigned char word[4];
  if (!socketRecvAll(fd, word, sizeof word)) return false;
  *status = int(getLittleEndian(word, 4));
  return true;
}

// The child's end of the reply: the status it sent, or its end.
void takeReply(ResidentChild* child, ChildResult* result) {
  int status = 0;
  if (readStatus(child->fd, &status)) {
    result->status = status & 0xFF;
    result->termination = kChildNormal;
    return;
  }
  int waitStatus = endProcess(child->pid, kEndWaitMs);
  hostChildResult(waitStatus < 0 ? 0 : waitStatus, result);
  forgetKept(child);
}

}  // namespace

int hostRunChildOffering(const char* name, char* const argv[], const ChildInput* input,
                         ResidentChild* kept, ChildResult* result) {
  *kept = ResidentChild{};
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  // The child's end alone crosses the exec.
  fcntl(pair[1], F_SETFD, 0);
  char entry[64];
  snprintf(entry, sizeof entry, "%s=%d", kResidentSocketVariable, pair[1]);
  ChildWait wait;
  hostBeginChildWait(&wait);
  int pid = 0;
  int rc = hostStartChild(name, argv, input, entry, &pid);
  close(pair[1]);
  if (rc == 0) {
    kept->pid = pid;
    kept->fd = pair[0];
    noteKept(*kept);
    takeReply(kept, result);
  } else {
    close(pair[0]);
  }
  hostNoteRunningChild(0);
  hostEndChildWait(&wait);
  return rc;
}

int hostAskResident(ResidentChild* child, const char* const texts[], int count,
                    ChildResult* result) {
  if (child->pid <= 0) return -1;
  int status;
  if (waitpid(child->pid, &status, WNOHANG) == child->pid) {  // ended since: a zombie
    forgetKept(child);
    return -1;
  }
  ChildWait wait;
  hostBeginChildWait(&wait);
  hostNoteRunningChild(child->pid);
  int rc = 0;
  if (residentWriteRequest(child->fd, texts, count) == 0) {
    takeReply(child, result);
  } else {  // it hung up before the request: nobody was asked
    endProcess(child->pid, kEndWaitMs);
    forgetKept(child);
    rc = -1;
  }
  hostNoteRunningChild(0);
  hostEndChildWait(&wait);
  return rc;
}

void hostEndResident(ResidentChild* child) {
  if (child->pid <= 0) return;
  pid_t pid = child->pid;
  forgetKept(child);  // the hang-up: it ends by itself
  endProcess(pid, kEndWaitMs);
}

int residentWriteRequest(int fd, const char* const texts[], int count) {
  if (count < 0 || count > kResidentTextsMax) return -1;
  unsigned char head[2];
  putLittleEndian(head, uint32_t(count), 2);
  if (!socketSendAll(fd, head, sizeof head)) return -1;
  for (int i = 0; i < count; ++i) {
    const char* text = texts[i] ? texts[i] : "";
    size_t n = strlen(text);
    if (n > kResidentTextMax) return -1;
    unsigned char length[4];
    putLittleEndian(length, uint32_t(n), 4);
    if (!socketSendAll(fd, length, sizeof length) || !socketSendAll(fd, text, n)) return -1;
  }
  return 0;
}

int residentOfferedSocket() {
  const char* text = getenv(kResidentSocketVariable);
  if (!text || !*text) return -1;
  char* end = nullptr;
  long fd = strtol(text, &end, 10);
  unsetenv(kResidentSocketVariable);
  struct stat st;
  if (*end || fd < 0 || fd > INT_MAX || fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
    return -1;
  fcntl(int(fd), F_SETFD, FD_CLOEXEC);
  return int(fd);
}

int residentSendStatus(int fd, int status) {
  unsigned char word[4];
  putLittleEndian(word, uint32_t(status), 4);
  return socketSendAll(fd, word, sizeof word) ? 0 : -1;
}

int residentReadRequest(int fd, ResidentRequest* request) {
  *request = ResidentRequest{};
  unsigned char head[2];
  if (!socketRecvAll(fd, head, sizeof head)) return -1;
  int count = int(getLittleEndian(head, 2));
  if (count > kResidentTextsMax) return -1;
  for (int i = 0; i < count; ++i) {
    unsigned char length[4];
    if (!socketRecvAll(fd, length, sizeof length)) break;
    size_t n = getLittleEndian(length, 4);
    char* text = n <= kResidentTextMax ? static_cast<char*>(malloc(n + 1)) : nullptr;
    if (!text) break;
    request->texts[request->count++] = text;
    if (!socketRecvAll(fd, text, n)) break;
    text[n] = '\0';
    if (strlen(text) != n) break;  // a NUL inside
    if (i == count - 1) return 0;
  }
  if (count == 0) return 0;
  residentFreeRequest(request);
  return -1;
}

void residentFreeRequest(ResidentRequest* request) {
  for (int i = 0; i < request->count; ++i) free(request->texts[i]);
  *request = ResidentRequest{};
}

bool residentParentGone(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
