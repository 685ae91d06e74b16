#include "platform/workdir.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/env_var.h"
#include "support/scratch_dir.h"

namespace {

std::string dosBase(const char* setting, const char* tmp, const char* temp) {
  char out[kWorkPrefixMax + 1];
  workDirectoryBase(setting, tmp, temp, out, kPathDos);
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(WorkDirectoryBase, ChoiceCutAndSeparator) {
  // The base is cut at kWorkBaseCopy characters, the separator added.
  const size_t n = kWorkBaseCopy;
  std::string s70(n + 4, 'a'), s65(n - 1, 'b');
  std::string s66sep = std::string(n - 1, 'c') + "\\";
  std::string s67sep = std::string(n, 'd') + "\\";
  std::string sjisEnd = "c:\\\x83\x5C";
  std::string sjisCut = s65 + "\x83\x5C" "z";  // the cut would split ソ
  struct Case {
    const char *setting, *tmp, *temp;
    std::string prefix;
  } cases[] = {
      {nullptr, nullptr, nullptr, ""},
      {nullptr, "c:\\tmp", nullptr, "c:\\tmp\\"},
      {nullptr, "c:\\tmp\\", nullptr, "c:\\tmp\\"},  // no second separator
      {"d:\\work", "c:\\tmp", "e:\\t", "d:\\work\\"},
      {nullptr, "c:\\tmp", "e:\\t", "c:\\tmp\\"},
      {nullptr, nullptr, "e:\\t", "e:\\t\\"},
      {"", "", "e:\\t", "e:\\t\\"},  // set but empty counts as absent
      {"", "", "", ""},
      {s70.c_str(), nullptr, nullptr, s70.substr(0, n) + "\\"},
      {s66sep.c_str(), nullptr, nullptr, s66sep},
      {s67sep.c_str(), nullptr, nullptr, s67sep.substr(0, n) + "\\"},
      {sjisEnd.c_str(), nullptr, nullptr, sjisEnd + "\\"},  // 5Ch of ソ is no separator
      {sjisCut.c_str(), nullptr, nullptr, s65 + "\\"},
  };
  for (const Case& c : cases) {
    std::string got = dosBase(c.setting, c.tmp, c.temp);
    EXPECT_EQ(got, c.prefix) << (c.setting ? c.setting : "-") << " " << (c.tmp ? c.tmp : "-");
    EXPECT_LE(got.size(), size_t(kWorkPrefixMax));
  }
  char out[kWorkPrefixMax + 1];
  workDirectoryBase(nullptr, "/var/tmp", nullptr, out, kPathPosix);
  EXPECT_STREQ(out, "/var/tmp/");
}

TEST(WorkDirectory, PrivateDirectoryInsideTheBase) {
  ScratchDir base;
  EnvVar tmp("TMP", base.path.c_str());
  char prefix[80];
  ASSERT_EQ(hostInitWorkDirectory(nullptr, prefix, sizeof prefix), 0);
  std::string p = prefix;
  EXPECT_EQ(p.rfind(base.path + "/", 0), 0u);
  EXPECT_EQ(p.back(), '/');
  EXPECT_LE(p.size(), size_t(kWorkPrefixMax));
  EXPECT_EQ(p, hostWorkDirectory());
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Everything inside goes; a link out of the directory is not followed.
  base.write("outside", "keep");
  base.write(p.substr(base.path.size() + 1) + "__ORDER_", "x");
  mkdir((p + "sub").c_str(), 0700);
  mkdir((p + "sub/deeper").c_str(), 0700);
  base.write(p.substr(base.path.size() + 1) + "sub/deeper/f", "y");
  ASSERT_EQ(symlink(base.at("outside").c_str(), (p + "link").c_str()), 0);
  hostRemoveWorkDirectory();
  EXPECT_FALSE(exists(p));
  EXPECT_EQ(base.read("outside"), "keep");
  EXPECT_STREQ(hostWorkDirectory(), "");
}

TEST(WorkDirectory, SettingWinsAndHostFallbacks) {
  ScratchDir a, b;
  char prefix[80];
  {
    EnvVar tmp("TMP", a.path.c_str());
    ASSERT_EQ(hostInitWorkDirectory(b.path.c_str(), prefix, sizeof prefix), 0);
    EXPECT_EQ(std::string(prefix).rfind(b.path + "/", 0), 0u);
  }
  {
    EnvVar tmp("TMP", ""), temp("TEMP", nullptr), tmpdir("TMPDIR", a.path.c_str());
    ASSERT_EQ(hostInitWorkDirectory("", prefix, sizeof prefix), 0);
    EXPECT_EQ(std::string(prefix).rfind(a.path + "/", 0), 0u);
  }
  {
    EnvVar tmp("TMP", nullptr), temp("TEMP", nullptr), tmpdir("TMPDIR", nullptr);
    ASSERT_EQ(hostInitWorkDirectory(nullptr, prefix, sizeof prefix), 0);
    EXPECT_EQ(std::string(prefix).rfind("/tmp/", 0), 0u);
  }
  hostRemoveWorkDirectory();
}

// A base that cannot hold the private directory (too long for a work
// path, missing, not writable) gives way to the next candidate: setting,
// TMP, TEMP, TMPDIR, /tmp.
TEST(WorkDirectory, BaseThatCannotHoldItGivesWayToTheNext) {
  ScratchDir base, next;
  // A base of 60 characters is an ordinary host path and is used itself.
  std::string sixty = base.path + "/";
  sixty += std::string(60 - sixty.size(), 's');
  // A base that is there but leaves no room for the private directory and
  // a work-file name within a host path.
  std::string deep = base.path;
  while (deep.size() + 9 < size_t(kWorkBaseCopy)) deep += "/dddddddd";
  ASSERT_EQ(system(("mkdir -p '" + deep + "' '" + sixty + "'").c_str()), 0);
  struct {
    const char* what;
    std::string setting, tmp, temp, tmpdir;
    std::string expected;  // the base the prefix starts with; "" for /tmp
  } cases[] = {
      {"too long a setting", deep, next.path, "", "", next.path + "/tabiro-"},
      {"a 60-character TMP", "", sixty, next.path, "", sixty + "/tabiro-"},
      {"a TMP too long for a work path", "", deep, next.path, "", next.path + "/tabiro-"},
      {"a missing TEMP", "", "", base.at("missing"), next.path, next.path + "/tabiro-"},
      {"none left but /tmp", deep, deep, base.at("missing"), deep, "/tmp/tabiro-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnvVar tmp("TMP", c.tmp.empty() ? nullptr : c.tmp.c_str());
    EnvVar temp("TEMP", c.temp.empty() ? nullptr : c.temp.c_str());
    EnvVar tmpdir("TMPDIR", c.tmpdir.empty() ? nullptr : c.tmpdir.c_str());
    char prefix[kWorkPrefixMax + 1] = "";
    ASSERT_EQ(hostInitWorkDirectory(c.setting.c_str(), prefix, sizeof prefix), 0);
    EXPECT_EQ(std::string(prefix).rfind(c.expected, 0), 0u) << prefix;
    EXPECT_TRUE(exists(prefix));
    hostRemoveWorkDirectory();
  }
}

TEST(WorkDirectory, ForkedChildLeavesTheParentsDirectory) {
  ScratchDir base;
  char prefix[80];
  ASSERT_EQ(hostInitWorkDirectory(base.path.c_str(), prefix, sizeof prefix), 0);
  pid_t pid = fork();
  if (pid == 0) exit(0);  // runs the exit hooks in the child
  int status;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(exists(prefix));
  hostRemoveWorkDirectory();
  EXPECT_FALSE(exists(prefix));
}

namespace {

int gReportFd = -1;

// Tells the parent whether the work directory still stood when it ran.
void reportCleanup() {
  char c = access(hostWorkDirectory(), F_OK) == 0 ? 'Y' : 'N';
  ssize_t ignored = write(gReportFd, &c, 1);
  (void)ignored;
}

}  // namespace

TEST(WorkDirectory, RemovedAtExitAndOnSignals) {
  struct Case {
    int signal;  // 0: a normal exit
  } cases[] = {{0},       {SIGINT},  {SIGTERM}, {SIGHUP},  {SIGQUIT}, {SIGSEGV},
               {SIGABRT}, {SIGBUS},  {SIGFPE},  {SIGILL},  {SIGUSR1}, {SIGUSR2},
               {SIGALRM}, {SIGPIPE}, {SIGTRAP}, {SIGSYS},  {SIGXCPU}, {SIGXFSZ},
               {SIGVTALRM}, {SIGPROF}};
  for (const Case& c : cases) {
    ScratchDir base;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      gReportFd = fds[1];
      struct rlimit noCore = {0, 0};  // the signals that dump leave no file here
      setrlimit(RLIMIT_CORE, &noCore);
      char prefix[80];
      if (hostInitWorkDirectory(base.path.c_str(), prefix, sizeof prefix) != 0) _exit(90);
      addExitCleanup(reportCleanup);
      base.write(std::string(prefix).substr(base.path.size() + 1) + "__RES___", "r");
      if (c.signal) raise(c.signal);
      exit(7);
    }
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    char report = 0;
    EXPECT_EQ(read(fds[0], &report, 1), 1);
    close(fds[0]);
    EXPECT_EQ(report, 'Y') << "clean-up steps run before the directory goes";
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.signal;
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    EXPECT_EQ(system(("test -z \"$(ls -A '" + base.path + "')\"").c_str()), 0)
        << "signal " << c.signal << " left the private directory";
  }
}

// Every signal that ends us while a child runs ends the child too (a
// child that ignores it is killed after the grace), so no fetch goes on
// writing once the browser is gone. SIGHUP is passed on; the others reach
// the child as SIGTERM, never as a fault's signal that would dump its core.
TEST(WorkDirectory, SignalWhileAChildRunsEndsTheChild) {
  const char* sleeper = "echo $$ > pid; exec sleep 30";
  const char* telling = "trap 'echo TERM > got; exit 0' TERM; trap 'echo HUP > got; exit 0' HUP; "
                        "echo $$ > pid; while :; do sleep 0.05; done";
  struct Case {
    int signal;
    const char* script;  // the child; it writes its pid first
    const char* got;     // what a telling child says it was sent
  } cases[] = {
      {SIGTERM, sleeper, ""},
      {SIGHUP, sleeper, ""},
      {SIGTERM, "trap '' TERM; echo $$ > pid; while :; do sleep 0.05; done", ""},
      {SIGHUP, telling, "HUP\n"},
      {SIGTERM, telling, "TERM\n"},
      {SIGQUIT, telling, "TERM\n"},
      {SIGSEGV, telling, "TERM\n"},
      {SIGABRT, telling, "TERM\n"},
      {SIGBUS, telling, "TERM\n"},
      {SIGFPE, telling, "TERM\n"},
      {SIGILL, telling, "TERM\n"},
      {SIGUSR1, sleeper, ""},
      {SIGPIPE, sleeper, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScratchDir base;
    std::string script = base.write("child", std::string("#!/bin/sh\ncd '") + base.path + "'\n" +
                                                 c.script + "\n");
    chmod(script.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
      struct rlimit noCore = {0, 0};  // the fault signals leave no core file here
      setrlimit(RLIMIT_CORE, &noCore);
      char prefix[80];
      if (hostInitWorkDirectory(base.path.c_str(), prefix, sizeof prefix) != 0) _exit(90);
      char* argv[] = {const_cast<char*>(script.c_str()), nullptr};
      ChildResult r{};
      hostRunChild(script.c_str(), argv, &r);
      _exit(91);  // the signal should have ended this process first
    }
    pid_t child = 0;
    for (int i = 0; i < 500 && child == 0; ++i) {
      child = atoi(base.read("pid").c_str());
      if (child == 0) usleep(10000);
    }
    ASSERT_GT(child, 0) << "the child never started";
    kill(pid, c.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_NE(kill(child, 0), 0) << "the child still runs";
    if (kill(child, 0) == 0) kill(child, SIGKILL);
    EXPECT_EQ(base.read("got"), c.got);
  }
}
