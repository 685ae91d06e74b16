// A child that stays after its first run: the offer taken or not, requests
// answered, the child's end mid-request, one killed between requests, the
// end at the hang-up, and the frames on the wire.
#include "platform/resident_child.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/env_var.h"

namespace {

// This test binary doubles as the child: started with TB_RESIDENT_ROLE
// set, it plays that role before the tests' main runs. "stays" takes the
// offer (its first status says whether the offer was kept from its own
// children: 5, else 6), then answers each request with the sum of its
// texts' lengths; a text "interrupt" ends it by SIGINT, "exit" by exit(9).
// "exits" leaves the offer alone and exits with 3.
struct ResidentRole {
  // Runs while the global below is constructed, ahead of main, so a child never reaches the tests.
  // The role is unset once read, so programs started from here do not inherit it. _exit leaves
  // without running destructors or exit handlers; 60 marks a role that is not known.
  ResidentRole() {
    const char* role = getenv("TB_RESIDENT_ROLE");
    if (!role) return;
    unsetenv("TB_RESIDENT_ROLE");
    if (!strcmp(role, "exits")) _exit(3);
    if (!strcmp(role, "stays")) stay();
    _exit(60);
  }
  // Serves until a request cannot be read, which is how the parent's hang-up shows, and then exits
  // with 0. Exit code 70 means that no socket was offered.
  [[noreturn]] static void stay() {
    int fd = residentOfferedSocket();
    if (fd < 0) _exit(70);
    // An offer could leak to this child's own children by two ways, the variable and the open
    // descriptor, so 5 needs the variable gone and close-on-exec set.
    bool private_ = !getenv(kResidentSocketVariable) && (fcntl(fd, F_GETFD) & FD_CLOEXEC);
    residentSendStatus(fd, private_ ? 5 : 6);
    for (;;) {
      ResidentRequest request;
      if (residentReadRequest(fd, &request) != 0) _exit(0);
      int sum = 0;
      for (int i = 0; i < request.count; ++i) {
        if (!strcmp(request.texts[i], "interrupt")) raise(SIGINT);
        if (!strcmp(request.texts[i], "exit")) _exit(9);
        sum += int(strlen(request.texts[i]));
      }
      residentFreeRequest(&request);
      residentSendStatus(fd, sum);
    }
  }
} gResidentRole;

// readlink writes no NUL, so one byte is kept free for it. A failure returns -1 and gives an empty
// path.
std::string selfPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  return self;
}

struct Started {
  int rc;
  ChildResult result;
};

// Starts this same binary with the role in its environment and offers it a socket. The -1 values
// show up in a test if the call fills nothing in.
Started offer(const char* role, ResidentChild* kept) {
  EnvVar variable("TB_RESIDENT_ROLE", role);
  std::string self = selfPath();
  char* argv[] = {const_cast<char*>("child"), nullptr};
  Started s{-1, {-1, -1}};
  s.rc = hostRunChildOffering(self.c_str(), argv, nullptr, kept, &s.result);
  return s;
}

// Sends the texts as one request and waits for its result. The list holds kResidentTextsMax
// entries and is filled unchecked, so callers must stay within that number.
ChildResult ask(ResidentChild* child, std::initializer_list<const char*> texts, int* rc) {
  const char* list[kResidentTextsMax];
  int n = 0;
  for (const char* t : texts) list[n++] = t;
  ChildResult r{-1, -1};
  *rc = hostAskResident(child, list, n, &r);
  return r;
}

// Signal 0 delivers nothing and only asks whether the process exists. A zombie still counts as
// existing, so false for a child of ours means that it was reaped too.
bool running(int pid) { return kill(pid, 0) == 0; }

TEST(ResidentChild, StaysAndAnswersEachRequestUntilItIsEnded) {
  ResidentChild kept;
  Started s = offer("stays", &kept);
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.result.status, 5) << "the offer reached the child's own children";
  EXPECT_EQ(s.result.termination, kChildNormal);
  ASSERT_GT(kept.pid, 0);
  int pid = kept.pid, rc = -1;
  // The child adds up the lengths, 2 + 3 + 0 = 5; the empty text travels as a text of its own.
  ChildResult r = ask(&kept, {"ab", "cde", ""}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(r.status, 5);
  r = ask(&kept, {"x"}, &rc);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(kept.pid, pid) << "one child for every request";
  hostEndResident(&kept);
  EXPECT_EQ(kept.pid, 0);
  EXPECT_FALSE(running(pid)) << "ended and reaped";
  ask(&kept, {"x"}, &rc);
  EXPECT_EQ(rc, -1) << "nobody left to ask";
}

TEST(ResidentChild, AProgramThatDoesNotStayRunsAsAnyChild) {
  ResidentChild kept;
  Started s = offer("exits", &kept);
  EXPECT_EQ(s.rc, 0);
  EXPECT_EQ(s.result.status, 3);
  EXPECT_EQ(s.result.termination, kChildNormal);
  // Pid 0 with descriptor -1 is how a ResidentChild says that nobody stayed.
  EXPECT_EQ(kept.pid, 0);
  EXPECT_EQ(kept.fd, -1);
}

TEST(ResidentChild, AnEndDuringARequestIsItsResult) {
  struct Case {
    const char* text;
    int status, termination;
  };
  // A child ended by a signal is reported as 128 plus the signal's number, so SIGINT, which is 2,
  // gives 130.
  const Case cases[] = {
      {"interrupt", 128 + SIGINT, kChildInterrupted},  // CTRL+C during a fetch
      {"exit", 9, kChildNormal},
  };
  for (const Case& c : cases) {
    ResidentChild kept;
    ASSERT_EQ(offer("stays", &kept).rc, 0);
    int pid = kept.pid, rc = -1;
    ChildResult r = ask(&kept, {c.text}, &rc);
    EXPECT_EQ(rc, 0) << c.text;
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.termination, c.termination) << c.text;
    EXPECT_EQ(kept.pid, 0) << c.text;
    EXPECT_FALSE(running(pid)) << c.text;
  }
}

TEST(ResidentChild, OneKilledBetweenRequestsIsNobodyToAsk) {
  ResidentChild kept;
  ASSERT_EQ(offer("stays", &kept).rc, 0);
  int pid = kept.pid;
  kill(pid, SIGKILL);
  // Ended, not yet reaped: as the browser finds one at its next page.
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie for the code under test to reap. With WNOHANG, si_pid stays
  // 0 until the child has ended; 200 rounds of 5 ms wait about a second at most.
  for (int i = 0; i < 200 && info.si_pid != pid; ++i) {
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) break;
    if (info.si_pid != pid) usleep(5000);
  }
  ASSERT_EQ(info.si_pid, pid);
  // Starts at 0 so that the -1 expected below must come from the call.
  int rc = 0;
  ask(&kept, {"x"}, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(kept.pid, 0);
  EXPECT_FALSE(running(pid)) << "reaped, no zombie left";
}

// A connected pair in which the tests write to fd[0] and read from fd[1]. An entry of -1 is
// already closed and is skipped by the destructor.
struct Pair {
  int fd[2];
  Pair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd); }
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void closeWriter() {
    close(fd[0]);
    fd[0] = -1;
  }
};

// The low bytes of v, lowest first: le(3, 4) is 03 00 00 00. The frames below are built by hand
// from a 2-byte count, then a 4-byte length and the bytes for each text.
std::string le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(v >> (8 * i)));
  return out;
}

TEST(ResidentFrames, RequestsReadAsWritten) {
  Pair p;
  const char* texts[] = {"-q -j 'a b'", "/work/__ORDER_", ""};
  ASSERT_EQ(residentWriteRequest(p.fd[0], texts, 3), 0);
  ResidentRequest r;
  ASSERT_EQ(residentReadRequest(p.fd[1], &r), 0);
  ASSERT_EQ(r.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(r.texts[i], texts[i]);
  residentFreeRequest(&r);
  // One byte past the limit, which the writer itself must refuse.
  std::string big(kResidentTextMax + 1, 'x');
  const char* tooLong[] = {big.c_str()};
  EXPECT_EQ(residentWriteRequest(p.fd[0], tooLong, 1), -1);
}

TEST(ResidentFrames, AFrameThatDoesNotReadIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // "cut short" announces two texts and sends "a" whole, but only two of the five bytes promised
  // for the second. The NUL row passes its length to std::string, which would otherwise stop at
  // the NUL.
  const Case cases[] = {
      {"too many texts", le(kResidentTextsMax + 1, 2)},
      {"a text too long", le(1, 2) + le(kResidentTextMax + 1, 4)},
      {"a NUL inside", le(1, 2) + le(3, 4) + std::string("a\0b", 3)},
      {"cut short", le(2, 2) + le(1, 4) + "a" + le(5, 4) + "ab"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    Pair p;
    ASSERT_EQ(write(p.fd[0], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    // With the writer closed, a reader wanting more bytes meets the end of the stream instead of
    // blocking forever.
    p.closeWriter();
    ResidentRequest r;
    EXPECT_EQ(residentReadRequest(p.fd[1], &r), -1) << c.what;
    // The count must be 0 even where a first text had already been read, so a refused request
    // offers no texts to use.
    EXPECT_EQ(r.count, 0) << c.what;
  }
}

TEST(ResidentFrames, TheHangUpIsSeenWithoutWaiting) {
  Pair p;
  // Nothing has been sent and the writer is open, so a check that waited for data would hang here.
  EXPECT_FALSE(residentParentGone(p.fd[1]));
  p.closeWriter();
  EXPECT_TRUE(residentParentGone(p.fd[1]));
}

TEST(ResidentFrames, AnOfferIsASocketNamedInTheEnvironment) {
  {
    EnvVar none(kResidentSocketVariable, nullptr);
    EXPECT_EQ(residentOfferedSocket(), -1);
  }
  {
    // An open descriptor that is no socket: the number is valid, yet the offer must be turned
    // down. The variable has to be gone afterwards even so.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EnvVar notSocket(kResidentSocketVariable, std::to_string(pipeFds[0]).c_str());
    EXPECT_EQ(residentOfferedSocket(), -1);
    EXPECT_EQ(getenv(kResidentSocketVariable), nullptr);
    close(pipeFds[0]);
    close(pipeFds[1]);
  }
  Pair p;
  EnvVar offered(kResidentSocketVariable, std::to_string(p.fd[1]).c_str());
  EXPECT_EQ(residentOfferedSocket(), p.fd[1]);
}

}  // namespace
