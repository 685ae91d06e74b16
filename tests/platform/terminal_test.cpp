#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_filter.h"

namespace {

// What the key poll makes of a terminal that is gone. Each case runs in a
// child, which owns its standard input and output (the terminal takes
// both); an alarm ends a child that spins.
enum Ending { kNoTerminal, kHungUp };

// 0 when a few polls give no key and the loss is reported; a small code
// naming the first check that failed otherwise.
int lossInChild(Ending ending) {
  setenv("TABIRO_AMBIGUOUS_WIDTH", "1", 1);
  alarm(5);
  if (ending == kNoTerminal) {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0) return 10;
  } else {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 10;
    if (dup2(slave, 0) < 0 || dup2(slave, 1) < 0) return 11;
    if (terminalOpen() != 0) return 12;
    if (terminalLost()) return 13;
    close(master);
  }
  HostKey key;
  for (int i = 0; i < 3; ++i)
    if (terminalPollKey(&key)) return 20;
  return terminalLost() ? 0 : 21;
}

TEST(TerminalTest, PollReportsTheLossOfTheTerminal) {
  const struct {
    const char* what;
    Ending ending;
  } cases[] = {{"no terminal to take", kNoTerminal}, {"the other end hung up", kHungUp}};
  for (const auto& c : cases) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(lossInChild(c.ending));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
  }
}

// The cursor query after a child, seen from the terminal's side of a pty.
// Each case runs in a child, which takes the pty as its terminal.
std::string readMaster(int master) {
  std::string got;
  char bytes[512];
  struct pollfd p = {master, POLLIN, 0};
  while (poll(&p, 1, 50) > 0) {
    ssize_t n = read(master, bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, size_t(n));
  }
  return got;
}

int queriesIn(const std::string& s) {
  int n = 0;
  for (size_t at = s.find("\x1b[6n"); at != std::string::npos; at = s.find("\x1b[6n", at + 1)) ++n;
  return n;
}

void answer(int master, const char* report) {
  if (write(master, report, strlen(report)) < 0) _exit(90);
}

// True when some polls give no key (a report is never a key).
bool pollsGiveNoKey() {
  HostKey key;
  for (int i = 0; i < 3; ++i)
    if (terminalPollKey(&key)) return false;
  return true;
}

enum Case { kAnswered, kAnsweredAfterOutput, kPlacedByRedraw, kNeverAnswered };

int cursorQueryInChild(Case c) {
  setenv("TABIRO_AMBIGUOUS_WIDTH", "1", 1);
  alarm(10);
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 10;
  if (dup2(slave, 0) < 0 || dup2(slave, 1) < 0) return 11;
  if (terminalOpen() != 0) return 12;
  ConsoleFilter* f = hostConsoleFilter();
  if (!f) return 13;
  if (queriesIn(readMaster(master)) != 0) return 14;  // the width was given
  terminalSyncCursor();  // a child ran: nothing asked yet
  if (queriesIn(readMaster(master)) != 0) return 20;
  if (c == kPlacedByRedraw) {
    const char redraw[] = "\x1b[3;4Hredrawn";
    filterWrite(f, redraw, strlen(redraw));
    if (!pollsGiveNoKey()) return 30;
    return queriesIn(readMaster(master)) == 0 ? 0 : 31;  // the model is right: no question
  }
  if (!pollsGiveNoKey()) return 21;  // the idle poll asks, and does not wait
  if (queriesIn(readMaster(master)) != 1) return 22;
  switch (c) {
    case kAnswered:
      answer(master, "\x1b[5;7R");
      if (!pollsGiveNoKey()) return 40;
      return f->column == 6 && f->row == 4 ? 0 : 41;
    case kAnsweredAfterOutput:
      filterWrite(f, "abc", 3);
      answer(master, "\x1b[5;7R");
      if (!pollsGiveNoKey()) return 50;
      return f->column == 3 && f->row == 0 ? 0 : 51;  // the tracked cursor stands
    case kNeverAnswered:
      terminalSyncCursor();  // one still in flight: not asked twice
      if (!pollsGiveNoKey() || queriesIn(readMaster(master)) != 0) return 60;
      usleep(400 * 1000);  // past the terminal's time to answer
      if (!pollsGiveNoKey()) return 61;
      terminalSyncCursor();
      answer(master, "\x1b[1;2R");  // a late answer, not SHIFT+F3
      if (!pollsGiveNoKey()) return 62;
      if (queriesIn(readMaster(master)) != 0) return 63;
      return f->column == 0 && f->row == 0 ? 0 : 64;
    default: break;
  }
  return 99;
}

TEST(TerminalTest, CursorQueryAfterAChildIsAskedWhenIdleAndNeverWaitedFor) {
  const struct {
    const char* what;
    Case c;
  } cases[] = {{"an answer before any output moves the tracked cursor", kAnswered},
               {"an answer after output is stale and dropped", kAnsweredAfterOutput},
               {"a redraw that places the cursor leaves nothing to ask", kPlacedByRedraw},
               {"one unanswered query ends the asking; a late answer is no key", kNeverAnswered}};
  for (const auto& c : cases) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(cursorQueryInChild(c.c));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
  }
}

}  // namespace
