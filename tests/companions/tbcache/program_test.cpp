// The built tbcache: going resident as the browser starts it, the calls
// through the real interrupt transport, release, restart, and the
// statuses and reasons when it cannot start.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "companions/tbcache/options.h"
#include "platform/cache_transport.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/process.h"
#include "support/long_path.h"
#include "support/scratch_dir.h"

namespace {

const std::string kProgram = std::string(TABIRO_BIN_DIR) + "/tbcache";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Running, not merely an unreaped exit.
bool running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  return end == std::string::npos || stat.compare(end, 3, ") Z") != 0;
}

// A loaded machine may hold a process back for seconds.
constexpr int kSlowMachineMs = 30000;
constexpr int kPollStepMs = 10;

// True once the process is no longer running, within kSlowMachineMs.
bool endsSoon(pid_t pid) {
  for (int waited = 0; waited < kSlowMachineMs && running(pid); waited += kPollStepMs)
    usleep(kPollStepMs * 1000);
  return !running(pid);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    root_ = scratch_.path;
    run_ = root_ + "/run";
    cache_ = root_ + "/c";
    mkdir(run_.c_str(), 0700);
    const char* old = getenv("XDG_RUNTIME_DIR");
    oldRuntime_ = old ? old : "";
    setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
    socket_ = run_ + "/tbcache-72.sock";
    installCacheTransport(kCacheIntDefault);
  }
  void TearDown() override {
    for (int n : {int(kCacheIntDefault), kCacheIntDefault + 1}) release(n);
    removeCacheTransport(kCacheIntDefault);
    setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  }
  // As the browser starts it: one argument of options after /Inn.
  ChildResult start(const char* interrupt, const std::string& options) {
    char* argv[] = {const_cast<char*>(kProgram.c_str()), const_cast<char*>(interrupt),
                    const_cast<char*>(options.c_str()), nullptr};
    ChildResult result{-1, -1};
    EXPECT_EQ(hostRunChild(kProgram.c_str(), argv, &result), 0);
    return result;
  }
  // Function 1 and the browser's check that the process is gone.
  uintptr_t release(int number = kCacheIntDefault) {
    installCacheTransport(number);
    Regs in{}, out{};
    in.ax = kCacheRelease;
    int86(uint8_t(number), &in, &out);
    releaseResidentBlock(out.ax);
    return out.ax;
  }
  void store(const std::string& url, const std::string& header, const std::string& body) {
    Regs in{}, out{};
    in.ax = kCacheStore;
    in.bx = reinterpret_cast<uintptr_t>(url.c_str());
    in.si = reinterpret_cast<uintptr_t>(header.c_str());
    in.di = reinterpret_cast<uintptr_t>(body.c_str());
    int86(kCacheIntDefault, &in, &out);
  }
  // The cached body, or "(none)".
  std::string lookUp(const std::string& url) {
    char header[80] = "", body[80] = "";
    Regs in{}, out{};
    in.ax = kCacheLookUp;
    in.bx = reinterpret_cast<uintptr_t>(url.c_str());
    in.si = reinterpret_cast<uintptr_t>(header);
    in.di = reinterpret_cast<uintptr_t>(body);
    int86(kCacheIntDefault, &in, &out);
    return out.ax == kCacheOk ? readAll(body) : "(none)";
  }
  ScratchDir scratch_{"tbcache_program"};
  std::string root_, run_, cache_, socket_, oldRuntime_;
};

TEST_F(ProgramTest, GoesResidentServesAndLeavesNothingOnRelease) {
  ChildResult r = start("/I72", " -d " + cache_ + "  -s 1M ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.termination, kChildResident);
  std::string header = root_ + "/res", body = root_ + "/page";
  std::ofstream(header) << "HTTP/1.0 200 Ok\r\nContent-Type: text/html\r\n";
  std::ofstream(body) << "<p>cached</p>";
  store("http://127.0.0.1/a.htm", header, body);
  unlink(body.c_str());  // the browser removes its files as usual
  EXPECT_EQ(lookUp("http://127.0.0.1/a.htm"), "<p>cached</p>");
  EXPECT_EQ(lookUp("http://127.0.0.1/b.htm"), "(none)");

  pid_t pid = pid_t(release());
  ASSERT_GT(pid, 1);
  EXPECT_FALSE(running(pid));
  EXPECT_NE(access(socket_.c_str(), F_OK), 0) << "socket file left behind";
  EXPECT_EQ(lookUp("http://127.0.0.1/a.htm"), "(none)");  // nobody answers

  // The lock went with it: a new start takes the same directory at once.
  EXPECT_EQ(start("/I72", "-d " + cache_).status, 0);
  EXPECT_EQ(lookUp("http://127.0.0.1/a.htm"), "<p>cached</p>");
}

// The resident process started with exactly this command line.
pid_t residentWith(const std::string& cmdline) {
  DIR* d = opendir("/proc");
  pid_t found = 0;
  while (dirent* e = d ? readdir(d) : nullptr) {
    pid_t pid = atoi(e->d_name);
    if (pid > 0 && readAll("/proc/" + std::string(e->d_name) + "/cmdline") == cmdline &&
        running(pid))
      found = pid;
  }
  if (d) closedir(d);
  return found;
}

TEST_F(ProgramTest, SignalEndsItWithoutASocketLeft) {
  std::string options = "-d " + cache_;
  ASSERT_EQ(start("/I72", options).status, 0);
  pid_t pid = residentWith(kProgram + '\0' + "/I72" + '\0' + options + '\0');
  ASSERT_GT(pid, 1);
  kill(pid, SIGTERM);
  EXPECT_TRUE(endsSoon(pid));
  EXPECT_NE(access(socket_.c_str(), F_OK), 0);
  EXPECT_EQ(start("/I72", options).status, 0);
}

// The browser that loaded it is killed (no release, no clean-up): the
// server ends by itself, so the next browser loads the cache again.
TEST_F(ProgramTest, EndsWhenItsBrowserIsGone) {
  std::string options = "-d " + cache_;
  int loaded[2];
  ASSERT_EQ(pipe(loaded), 0);
  pid_t browser = fork();
  if (browser == 0) {
    close(loaded[0]);
    ChildResult r = start("/I72", options);
    char status = char(r.status);
    if (write(loaded[1], &status, 1) != 1) _exit(1);
    pause();
    _exit(2);
  }
  close(loaded[1]);
  char status = -1;
  ASSERT_EQ(read(loaded[0], &status, 1), 1);
  close(loaded[0]);
  ASSERT_EQ(status, 0) << "never went resident";
  // The foreground part has exited: the one left with this line is the server.
  pid_t pid = residentWith(kProgram + '\0' + "/I72" + '\0' + options + '\0');
  ASSERT_GT(pid, 1);
  kill(browser, SIGKILL);
  waitpid(browser, nullptr, 0);
  EXPECT_TRUE(endsSoon(pid)) << "the server outlived its browser";
  EXPECT_NE(access(socket_.c_str(), F_OK), 0);
  EXPECT_EQ(start("/I72", options).status, 0);
}

// Requests that once killed servers of this kind: an answer nobody reads,
// a frame cut short, a length beyond the transport's bound.
TEST_F(ProgramTest, BadRequestsLeaveItServing) {
  ASSERT_EQ(start("/I72", "-d " + cache_).status, 0);
  std::string header = root_ + "/res";
  std::ofstream(header) << "HTTP/1.0 200 Ok\r\n";
  std::string lookUpFrame("\x03\x00\x00\x00\x01\x00\x09\x00http://h/", 17);
  std::string storeFrame = std::string("\x02\x00\x00\x00\x03\x00\x09\x00http://h/", 17) +
                           char(header.size()) + '\0' + header + char(header.size()) + '\0' +
                           header;
  const std::string sent[] = {
      storeFrame,  // and hang up before the answer
      lookUpFrame.substr(0, 10),
      std::string("\x03\x00\x00\x00\x01\x00\xff\xff", 8),
      std::string("\x07\x00\x00\x00\x00\x00", 6),
  };
  for (const std::string& bytes : sent) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, socket_.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
  }
  EXPECT_EQ(lookUp("http://h/"), "HTTP/1.0 200 Ok\r\n");  // the hung-up store was kept
}

TEST_F(ProgramTest, CannotStartStatusesAndReasons) {
  std::string file = root_ + "/file";
  std::ofstream(file) << "x";
  ASSERT_LT(root_.size(), 70u);
  std::string longDir = root_ + "/" + longRelativePath(kCacheDirMax - root_.size());  // one too long
  ASSERT_EQ(start("/I73", "-d " + cache_).status, 0);
  struct Case {
    const char* what;
    std::string args;
    int status;
    std::string reasonHas;
  } cases[] = {
      {"unknown option", "/I72 -x", 2, "unknown option: -x"},
      {"no interrupt", "-d " + cache_, 2, "missing: /Inn"},
      {"bad interrupt", "/I7", 2, "unknown option: /I7"},
      {"size of zero", "'/I72 -s 0'", 2, "-s: 0"},
      {"size without a value", "/I72 -s", 2, "-s: (none)"},
      {"directory is a file", "/I72 -d " + file, 1, file + " ("},
      {"directory name too long", "/I72 -d " + longDir, 1, longDir},
      {"directory held by the server for 73", "/I72 -d " + cache_, 1, cache_},
      {"already resident for 73", "/I73 -d " + root_ + "/other", 1, "/I73"},
      {"no place for the default directory", "/I72", 1, "/I72"},
  };
  for (const Case& c : cases) {
    std::string printed;
    std::string env = c.what == std::string("no place for the default directory")
                          ? "env -u HOME -u XDG_CACHE_HOME "
                          : "";
    FILE* p = popen((env + kProgram + " " + c.args + " 2>&1").c_str(), "r");
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) printed.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.what;
    std::string first = printed.substr(0, printed.find('\n'));
    EXPECT_EQ(first.rfind("tbcache: ", 0), 0u) << c.what << ": " << printed;
    EXPECT_NE(first.find(c.reasonHas), std::string::npos) << c.what << ": " << printed;
    if (c.status == 1) { EXPECT_EQ(printed.size(), first.size() + 1) << c.what << ": " << printed; }
  }
  EXPECT_NE(access(socket_.c_str(), F_OK), 0) << "a refused start left a socket";
  EXPECT_NE(access(longDir.c_str(), F_OK), 0) << "a name too long was made";
}

}  // namespace
