#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace
