// The built tbcmd as the browser runs it: COMSPEC /c LINE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/sjis.h"

namespace {

// Each test runs the built tbcmd as a child process inside a scratch directory, then judges it by
// its exit status and the files it leaves there. Messages are read back from "err", which every
// run truncates, so get("err") shows the latest run only.
class TbcmdProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path.empty()); }
  std::string path(const std::string& name) { return dir_.at(name); }
  void put(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
  std::string get(const std::string& name) { return dir_.read(name); }
  bool exists(const std::string& name) { return access(path(name).c_str(), F_OK) == 0; }

  // Runs tbcmd with args in the test directory; stderr goes to "err".
  int run(std::vector<std::string> args, const char* shell = nullptr, const char* locale = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
      // The directory, descriptor and environment change in the child only. Failures here leave by
      // _exit, which skips the exit handlers inherited from the test process; 120 and 121 match no
      // status a test expects.
      if (chdir(dir_.path.c_str()) != 0) _exit(120);
      int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      if (shell) setenv("SHELL", shell, 1);
      if (locale) setenv("LC_ALL", locale, 1);
      std::vector<char*> argv{const_cast<char*>(TABIRO_BIN_DIR "/tbcmd")};
      // The pointers borrow from args, the by-value copy, which stays alive until execv replaces
      // the process.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which equals no expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScratchDir dir_{"tbcmd_prog"};
};

TEST_F(TbcmdProgram, CopyCopiesWithoutAShellSeeingTheNames) {
  put("x;touch PWNED", "body\r\n\x1a");
  // Double quotes do not stop $(...) in sh, so a shell given this line would create PWNED2.
  EXPECT_EQ(run({"/c", "copy \"x;touch PWNED\" \"$(touch PWNED2)\""}), 0) << get("err");
  EXPECT_EQ(get("$(touch PWNED2)"), "body\r\n\x1a");
  EXPECT_FALSE(exists("PWNED"));
  EXPECT_FALSE(exists("PWNED2"));
}

TEST_F(TbcmdProgram, FailedCopySaysWhyInShiftJis) {
  EXPECT_EQ(run({"/c", "copy missing out"}), 1);
  // The reason in Shift_JIS, then the name and the host's reason.
  EXPECT_EQ(get("err"), sjis("tbcmd: コピー元を読めません: missing (No such file or directory)\n"));
  EXPECT_FALSE(exists("out"));
}

// Printed in the locale's code: Shift_JIS under C and a Shift_JIS
// locale, as written under a UTF-8 one.
TEST_F(TbcmdProgram, FailedCopySaysWhyInTheLocalesCode) {
  EXPECT_EQ(run({"/c", "copy missing out"}, nullptr, "C.UTF-8"), 1);
  EXPECT_EQ(get("err"), "tbcmd: コピー元を読めません: missing (No such file or directory)\n");
}

TEST_F(TbcmdProgram, BrokenCopyLineAndUnknownSwitchAreUsageErrors) {
  EXPECT_EQ(run({"/c", "copy onlyone"}), 2);
  EXPECT_EQ(run({"/x", "dir"}), 2);
  // This sees the /x run's message only.
  EXPECT_NE(get("err").find("tbcmd ["), std::string::npos);
}

TEST_F(TbcmdProgram, OtherLinesRunThroughShWithItsStatus) {
  // The redirection and the ";" need a shell to work, and 3 must come through unchanged.
  EXPECT_EQ(run({"/c", "echo one two > out; exit 3"}), 3);
  EXPECT_EQ(get("out"), "one two\n");
}

TEST_F(TbcmdProgram, NoLineStartsTheUsersShell) {
  // The script records its argument count, so "ran 0" shows it was started with none.
  put("myshell", "#!/bin/sh\necho \"ran $#\" > shell-ran\nexit 5\n");
  chmod(path("myshell").c_str(), 0700);
  EXPECT_EQ(run({}, path("myshell").c_str()), 5);
  EXPECT_EQ(get("shell-ran"), "ran 0\n");
}

TEST_F(TbcmdProgram, MissingShellIsReported) {
  // 127 comes from tbcmd itself; had tbcmd failed to start, run would give 121.
  EXPECT_EQ(run({}, path("no-such-shell").c_str()), 127);
  EXPECT_NE(get("err").find("no-such-shell"), std::string::npos);
}

}  // namespace
