// The built netgrab's command line: options in one argument or several,
// the "@" order argument, and the status for each kind of mistake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "companions/netgrab/mini_http.h"

namespace {

// The status is the exit code, or -1 when the program did not exit by itself, for instance after a
// signal.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs the built program with its two output streams sent to files, which are truncated on each
// run. The arguments are taken by value because execv wants writable character pointers, and these
// point into the strings.
Outcome runNetgrab(const TempDir& dir, std::vector<std::string> args) {
  std::string out = dir.path("stdout"), err = dir.path("stderr");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>("netgrab.exe")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TABIRO_BIN_DIR "/netgrab", argv.data());
    // Reached only when execv fails. _exit ends the child without running the test program's exit
    // handlers, and 121 differs from the statuses the tests expect.
    _exit(121);
  }
  int status = 0;
  // The output files are complete only once the child has ended, so the wait has to come before
  // they are read.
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
  // The order may stand before or after the options. "-A a b" is a single argument, so its blanks
  // belong to the agent.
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
  // A lone "@" counts as no order at all. In {"-t", "@x"} the order argument is not taken as the
  // value of -t. With two orders the reason names the second.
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
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("netgrab: ", 0), 0u) << r.err;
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
  std::string refused;
  {
    // The inner server gets a free port and gives it up at the end of the block. Nothing listens
    // there afterwards, so connecting to the address is refused.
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
  // A 404 gives status 1 but no reason file, because a response did arrive. The bad option still
  // reaches Error-Output, so the order is read even when the options are wrong.
  const Case cases[] = {
      {"refused", refused, "-q", 4, true},
      {"bad option", server.base() + "/", "-q -z", 2, true},
      {"404", server.base() + "/gone", "-q", 1, false},
      {"200", server.base() + "/", "-q", 0, false},
  };
  TempDir dir;
  std::string order = dir.path("__ORDER_"), reason = dir.path("__ERR___");
  for (const Case& c : cases) {
    // A reason file left by an earlier case would otherwise pass for this one's.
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
    // Standard error ends the line with LF and the file with CR LF; the text between must be the
    // same.
    EXPECT_EQ(readBytes(reason), line + "\r\n") << c.name;
  }
}

TEST(NetgrabProgram, HelpGoesToStandardOutput) {
  TempDir dir;
  // Help needs no order argument and exits with 0.
  Outcome r = runNetgrab(dir, {"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: netgrab [OPTIONS] @ORDERFILE\n", 0), 0u);
  EXPECT_NE(r.out.find("8 body cut"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
