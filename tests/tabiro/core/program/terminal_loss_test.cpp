// The browser on a pseudo terminal whose other end goes away: it must end
// on its own, its work directory removed, with SIGHUP ignored (nohup) or not.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int kEndWaitMs = 8000;  // the sanitized build is slow to start and to clean up

// Reads what the browser draws until it has taken the screen and gone
// quiet; false when it never took the screen.
bool awaitQuietScreen(int master) {
  std::string out;
  char buf[4096];
  for (;;) {
    bool screen = out.find("\x1b[?1049h") != std::string::npos;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, screen ? 500 : 10000) <= 0) return screen;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, size_t(n));
  }
}

// Waits for the end; -1 when the browser was still running (it is killed).
int awaitEnd(pid_t pid, int* status) {
  for (int waited = 0; waited < kEndWaitMs; waited += 20) {
    if (waitpid(pid, status, WNOHANG) == pid) return 0;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return -1;
}

// A private directory for one run, removed with what is left in it.
struct RunDir {
  std::string path;
  RunDir() {
    const char* base = getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/terminal_loss-XXXXXX";
    if (mkdtemp(t.data())) {
      path = t;
      std::filesystem::create_directory(path + "/tmp");
    }
  }
  ~RunDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string tmp() const { return path + "/tmp"; }
};

struct LossCase {
  const char* what;
  bool ignoreHangUp;
};

TEST(TerminalLossTest, BrowserEndsAndCleansUpWhenItsTerminalGoesAway) {
  const LossCase cases[] = {{"hang-up signal", false}, {"hang-up ignored, as under nohup", true}};
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunDir dir;
    ASSERT_FALSE(dir.path.empty());
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path.c_str()) != 0) _exit(126);
      setenv("TMP", dir.tmp().c_str(), 1);
      unsetenv("TEMP");
      setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
      setenv("TABIRO_AMBIGUOUS_WIDTH", "1", 1);
      unsetenv("TABIRO_MACHINE");
      if (c.ignoreHangUp) signal(SIGHUP, SIG_IGN);
      execl(TABIRO_BIN_DIR "/tabiro", "tabiro", static_cast<char*>(nullptr));
      _exit(127);
    }
    bool shown = awaitQuietScreen(master);
    close(master);
    int status = 0;
    ASSERT_EQ(awaitEnd(pid, &status), 0) << "still running after the terminal went away";
    ASSERT_TRUE(shown) << "the browser never took the screen: " << status;
    if (c.ignoreHangUp) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.tmp()));  // the work directory is gone
  }
}

}  // namespace
