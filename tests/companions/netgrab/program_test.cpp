// The built netgrab's command line: options in one argument or several,
// the "@" order argument, and the status for each kind of mistake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "companions/netgrab/mini_http.h"
#include "platform/resident_child.h"
#include "protocol/netgrab_order.h"

namespace {

// The exit code in status is -1 when the child was ended by a signal instead of exiting, so a
// crash matches no expected status.
struct Outcome {
  int status;
  std::string out, err;
};

// Forks, sends the child's two output streams into files under dir, waits, then reads the files
// back. Files instead of pipes mean that long output cannot block the child while the parent sits
// in waitpid. The names are reused on each call, and O_TRUNC drops what an earlier run wrote.
Outcome runNetgrab(const TempDir& dir, std::vector<std::string> args) {
  std::string out = dir.path("stdout"), err = dir.path("stderr");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // argv points straight into the strings of args, which this function holds by value, and needs
    // the closing null that execv looks for.
    std::vector<char*> argv{const_cast<char*>("netgrab.exe")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TABIRO_BIN_DIR "/netgrab", argv.data());
    // Reached only if execv fails. _exit keeps the forked copy of the test program from flushing
    // its buffers or running exit handlers, and 121 is a status no case expects.
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(out), readBytes(err)};
}

TEST(NetgrabProgram, OptionsInOneArgumentOrSeveral) {
  MiniHttp server([](const std::string&) {
    return std::string("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  TempDir dir;
  std::string order = dir.path("__ORDER_");
  writeBytes(order, "URI: " + server.base() + "/\r\nResponse-Entity-Body: " + dir.path("b") +
                        "\r\nResponse-Header: " + dir.path("h") + "\r\n");
  // The same order is given four ways: after a blank argument, after options packed into one
  // argument, after options split up, and before the options.
  for (std::vector<std::string> args :
       {std::vector<std::string>{" ", "@" + order}, {"-q -t 5 -m 1M", "@" + order},
        {"-q", "-t", "5", "@" + order}, {"@" + order, "-A a b"}}) {
    Outcome r = runNetgrab(dir, args);
    EXPECT_EQ(r.status, 0) << args[0] << r.err;
    EXPECT_EQ(readBytes(dir.path("b")), "ok");
    EXPECT_EQ(r.err, "");
  }
}

TEST(NetgrabProgram, CommandLineMistakesExitWithTwoAndOneReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reasonPart;
  };
  // An order argument is not taken as the value of -t, so {"-t", "@x"} reports "(none)". With two
  // orders it is the second that is named.
  const Case cases[] = {
      {{" "}, "(@"},
      {{"@"}, "(@"},
      {{"-z", "@x"}, "unknown option: -z"},
      {{"-t", "@x"}, "-t: (none)"},
      {{"@a", "@b"}, ": @b"},
      {{"@/no/such/order"}, ": /no/such/order"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Outcome r = runNetgrab(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args.back();
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("netgrab: ", 0), 0u) << r.err;
    // Only the first line is searched, so a reason that appears further down in the output does
    // not count.
    EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.reasonPart), std::string::npos)
        << r.err;
  }
}

// The reason line of a failed run also lands in Error-Output, in text
// mode; a run that got a response leaves no such file.
TEST(NetgrabProgram, ReasonGoesToErrorOutputAsWellAsStandardError) {
  MiniHttp server([](const std::string& target) {
    return std::string(target == "/gone" ? "HTTP/1.0 404 Not Found\r\n\r\n"
                                         : "HTTP/1.0 200 OK\r\n\r\nok");
  });
  // The address is kept after its server is destroyed at the end of the block, which gives the
  // "refused" case a URL where that server no longer answers.
  std::string refused;
  {
    MiniHttp gone([](const std::string&) { return std::string(); });
    refused = gone.base() + "/";
  }
  struct Case {
    const char* name;
    std::string uri;
    std::string options;
    int status;
    bool file;
  };
  const Case cases[] = {
      {"refused", refused, "-q", 4, true},
      {"bad option", server.base() + "/", "-q -z", 2, true},
      {"404", server.base() + "/gone", "-q", 1, false},
      {"200", server.base() + "/", "-q", 0, false},
  };
  TempDir dir;
  std::string order = dir.path("__ORDER_"), reason = dir.path("__ERR___");
  for (const Case& c : cases) {
    // Without this, the file written by the "bad option" run would still be there when the "404"
    // run checks that none was made.
    unlink(reason.c_str());
    writeBytes(order, "URI: " + c.uri + "\r\nResponse-Entity-Body: " + dir.path("b") +
                          "\r\nResponse-Header: " + dir.path("h") +
                          "\r\nError-Output: " + reason + "\r\n");
    Outcome r = runNetgrab(dir, {c.options, "@" + order});
    EXPECT_EQ(r.status, c.status) << c.name << r.err;
    if (!c.file) {
      EXPECT_EQ(access(reason.c_str(), F_OK), -1) << c.name;
      continue;
    }
    std::string line = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(line.rfind("netgrab: ", 0), 0u) << c.name;
    // The file holds the first line of standard error alone, ended by CR LF instead of a bare
    // newline.
    EXPECT_EQ(readBytes(reason), line + "\r\n") << c.name;
  }
}

TEST(NetgrabProgram, HelpGoesToStandardOutput) {
  TempDir dir;
  Outcome r = runNetgrab(dir, {"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: netgrab [OPTIONS] @ORDERFILE\n", 0), 0u);
  EXPECT_NE(r.out.find("8 body cut"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

// -- offered a socket, netgrab stays ----------------------------------------

// A site with a page that comes only once the test lets it.
struct SlowSite {
  // Declared before server so that it exists before the handler can read it and is destroyed after
  // it. It is atomic because a handler may be polling it while the test sets it.
  std::atomic<bool> release{false};
  // The wait for /slow is bounded at 2000 steps of 10 ms, about 20 seconds, and then answers like
  // an ordinary page. Ordinary pages echo their target, so /two yields the body "ok/two", which
  // tells one order's answer from another's.
  MiniHttp server{[this](const std::string& target) {
    if (target == "/slow")
      for (int i = 0; i < 2000 && !release; ++i) usleep(10000);
    if (target == "/gone") return std::string("HTTP/1.0 404 Not Found\r\n\r\nno");
    if (target == "/login") return std::string("HTTP/1.0 200 OK\r\n\r\nin");
    return std::string("HTTP/1.0 200 OK\r\n\r\nok") + target;
  }};
  // Runs before the members are destroyed, so a handler still held in /slow leaves its loop at the
  // next 10 ms step.
  ~SlowSite() { release = true; }
  // Polls for up to 1000 steps of 5 ms, about 5 seconds, and then returns without reporting
  // whether the count was reached.
  void waitFor(size_t requests) {
    for (int i = 0; i < 1000 && server.requests().size() < requests; ++i) usleep(5000);
  }
};

struct Resident {
  TempDir dir;
  ResidentChild kept;
  ChildResult first{-1, -1};
  int started = -1;

  // Writes an order file and returns its path. Every order names the same b and h files, so a body
  // must be read before the next order runs. The text in more is appended as it is and must bring
  // its own line ends.
  std::string order(const std::string& name, const std::string& url, const char* more = "") {
    writeBytes(dir.path(name), "URI: " + url + "\r\nResponse-Entity-Body: " + dir.path("b") +
                                   "\r\nResponse-Header: " + dir.path("h") + "\r\n" + more);
    return dir.path(name);
  }
  void start(const std::string& url) {
    // at must live until the call below returns, because argv points into it.
    std::string at = "@";
    at += order("first", url);
    char* argv[] = {const_cast<char*>("netgrab.exe"), const_cast<char*>("-q"), at.data(), nullptr};
    started = hostRunChildOffering(TABIRO_BIN_DIR "/netgrab", argv, nullptr, &kept, &first);
  }
  ChildResult ask(const char* options, const std::string& orderPath, const char* login = "") {
    const char* texts[kNetgrabRequestTexts];
    texts[kNetgrabRequestOptions] = options;
    texts[kNetgrabRequestOrder] = orderPath.c_str();
    texts[kNetgrabRequestLogin] = login;
    // The -1 values stay if no answer arrives, so a failed exchange cannot look like a status of
    // 0.
    ChildResult r{-1, -1};
    EXPECT_EQ(hostAskResident(&kept, texts, kNetgrabRequestTexts, &r), 0);
    return r;
  }
  // The wait status once it ends by itself (the test's hang-up), or -1.
  int endsBySelf() {
    // WNOHANG returns 0 while the child still runs, so this polls for about 5 seconds before
    // giving up.
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(kept.pid, &status, WNOHANG) == kept.pid) return status;
      usleep(5000);
    }
    return -1;
  }
  ~Resident() { hostEndResident(&kept); }
};

TEST(NetgrabResident, AnswersItsFirstOrderOnTheSocketAndStaysForTheNextOnes) {
  SlowSite site;
  Resident netgrab;
  netgrab.start(site.server.base() + "/one");
  ASSERT_EQ(netgrab.started, 0);
  EXPECT_EQ(netgrab.first.status, 0);
  EXPECT_EQ(netgrab.first.termination, kChildNormal);
  ASSERT_GT(netgrab.kept.pid, 0) << "it stayed";
  EXPECT_EQ(readBytes(netgrab.dir.path("b")), "ok/one");
  int pid = netgrab.kept.pid;
  struct Case {
    const char* options;
    const char* target;
    const char* login;
    int status;
    const char* body;  // null: not looked at
    const char* sent;  // a header line the request carries, or null
  };
  // A fetch that works follows each refused order. The second -u case comes right after one that
  // had a login, so its status 2 also shows that the login was not carried over.
  const Case cases[] = {
      {"-q", "/two", "", 0, "ok/two", nullptr},
      {"-q", "/gone", "", 1, "no", nullptr},
      {"-q -z", "/two", "", 2, nullptr, nullptr},  // that order alone is refused
      {"-q -u", "/login", "taro:pw", 0, "in", "Authorization: Basic dGFybzpwdw==\r\n"},
      {"-q -u", "/login", "", 2, nullptr, nullptr},  // -u and no login
      {"-q", "/three", "", 0, "ok/three", nullptr},
  };
  for (const Case& c : cases) {
    // Basic goes with the first request, as after the server's challenge.
    std::string order = netgrab.order("next", site.server.base() + c.target,
                                      *c.login ? "Login-Scheme: Basic\r\n" : "");
    ChildResult r = netgrab.ask(c.options, order, c.login);
    EXPECT_EQ(r.status, c.status) << c.options << " " << c.target;
    EXPECT_EQ(r.termination, kChildNormal) << c.target;
    if (c.body) {
      EXPECT_EQ(readBytes(netgrab.dir.path("b")), c.body) << c.target;
    }
    if (c.sent) {
      EXPECT_NE(site.server.requests().back().find(c.sent), std::string::npos) << c.target;
    }
    EXPECT_EQ(netgrab.kept.pid, pid) << "the same process for every order";
  }
  // shutdown ends the connection for the other side but leaves the descriptor in kept open.
  shutdown(netgrab.kept.fd, SHUT_RDWR);  // the browser hangs up
  int status = netgrab.endsBySelf();
  // The sign is checked first because -1 means the process was still running, and is no wait
  // status to take apart.
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// CTRL+C reaches the whole terminal's group: between orders it is meant
// for another child, during a fetch it stops that fetch as it stops a run
// of its own.
TEST(NetgrabResident, IgnoresAnInterruptBetweenOrdersAndEndsByOneDuringAFetch) {
  SlowSite site;
  Resident netgrab;
  netgrab.start(site.server.base() + "/one");
  ASSERT_GT(netgrab.kept.pid, 0);
  kill(netgrab.kept.pid, SIGINT);
  ChildResult r = netgrab.ask("-q", netgrab.order("next", site.server.base() + "/two"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.termination, kChildNormal);
  // Copied because ask changes kept.pid on this thread while the other thread needs the number for
  // its kill.
  int pid = netgrab.kept.pid;
  std::thread interrupt([&] {
    // The requests so far are /one and /two, so the third is /slow and the signal lands while that
    // fetch is held. A second thread is needed because ask blocks until the answer.
    site.waitFor(3);
    kill(pid, SIGINT);
  });
  r = netgrab.ask("-q", netgrab.order("slow", site.server.base() + "/slow"));
  interrupt.join();
  EXPECT_EQ(r.termination, kChildInterrupted);
  EXPECT_EQ(netgrab.kept.pid, 0) << "gone; the next order starts another";
}

TEST(NetgrabResident, EndsWhenTheBrowserHangsUpDuringAFetch) {
  SlowSite site;
  Resident netgrab;
  netgrab.start(site.server.base() + "/one");
  ASSERT_GT(netgrab.kept.pid, 0);
  const std::string slow = netgrab.order("slow", site.server.base() + "/slow");
  const char* texts[] = {"-q", slow.c_str(), ""};
  // Written directly because ask would wait for an answer, and the hang-up has to come while the
  // fetch is still going on.
  ASSERT_EQ(residentWriteRequest(netgrab.kept.fd, texts, 3), 0);
  // /one was the first request, so the second means that /slow has arrived.
  site.waitFor(2);
  shutdown(netgrab.kept.fd, SHUT_RDWR);
  int status = netgrab.endsBySelf();
  EXPECT_TRUE(status >= 0 && WIFEXITED(status)) << "ended by itself before the page came: " << status;
  // Only the destructor of SlowSite sets release, so the page was still held back when the process
  // ended.
  EXPECT_FALSE(site.release);
}

}  // namespace
