#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/memory.h"
#include "support/scratch_dir.h"
#include "tabiro/core/program/command_line.h"
#include "tabiro/core/program/startup.h"
#include "tabiro/texts.h"

namespace {

// ---- the command line and the start URL, as functions ----

std::string describe(const StartOptions& o) {
  auto text = [](const char* s) { return s ? std::string(s) : std::string("-"); };
  const char* modes[] = {"", " dump", " source", " help", " version"};
  return "C=" + text(o.definitionFile) + " R=" + text(o.responseHeader) +
         " U=" + text(o.startUrl) + (o.dFlag ? " D" : "") + modes[o.mode] +
         (o.noList ? " nolist" : "") + (o.columns ? " cols=" + std::to_string(o.columns) : "") +
         (o.mediaType ? std::string(" T=") + o.mediaType : "");
}

struct CommandLineCase {
  std::vector<std::string> args;  // "@/" stands for the scratch directory
  int rc;
  const char* options;  // what was taken; for a mistake, the argument it names
};

std::string expand(const std::string& arg, const std::string& dir) {
  return arg.rfind("@/", 0) == 0 ? dir + arg.substr(1) : arg;
}

TEST(StartupTest, CommandLine) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  dir.write("page.html", "<p>x");
  const CommandLineCase cases[] = {
      {{}, kCommandLineOk, "C=- R=- U=-"},
      {{"/Cx.def"}, kCommandLineOk, "C=x.def R=- U=-"},
      {{"-cx.def"}, kCommandLineOk, "C=x.def R=- U=-"},
      {{"-c/etc/x"}, kCommandLineOk, "C=/etc/x R=- U=-"},
      {{"/C"}, kCommandLineOk, "C= R=- U=-"},
      {{"-C"}, kCommandLineOk, "C= R=- U=-"},
      {{"/Ca", "-Cb.def"}, kCommandLineOk, "C=b.def R=- U=-"},
      {{"http://h/", "/D", "/d"}, kCommandLineOk, "C=- R=- U=http://h/ D"},
      {{"/Rh.hed"}, kCommandLineOk, "C=- R=- U=-"},  // dropped without a URL
      {{"/rh.hed", "u", "/Rg.hed"}, kCommandLineOk, "C=- R=g.hed U=u"},
      // A path that exists is what to open, whatever letter follows its "/".
      {{"@/page.html"}, kCommandLineOk, "C=- R=- U=@/page.html"},
      {{"@/"}, kCommandLineOk, "C=- R=- U=@/"},
      {{"/"}, kCommandLineOk, "C=- R=- U=/"},
      {{"/dev/null"}, kCommandLineOk, "C=- R=- U=/dev/null"},
      {{"@/page.html#s2"}, kCommandLineOk, "C=- R=- U=@/page.html#s2"},
      {{"/Rnone.hed", "@/page.html"}, kCommandLineOk, "C=- R=none.hed U=@/page.html"},
      // The options by name; a name is never a letter and its value.
      {{"-dump", "u"}, kCommandLineOk, "C=- R=- U=u dump"},
      {{"--dump", "-nolist", "-cols", "40", "u"}, kCommandLineOk, "C=- R=- U=u dump nolist cols=40"},
      {{"-source", "-cols=21", "u"}, kCommandLineOk, "C=- R=- U=u source cols=21"},
      {{"-dump", "-source", "u"}, kCommandLineOk, "C=- R=- U=u source"},
      {{"-dump", "-T", "text/html", "-"}, kCommandLineOk, "C=- R=- U=- dump T=text/html"},
      {{"-cols", "80", "-dump", "-C", "x"}, kCommandLineOk, "C= R=- U=x dump cols=80"},
      {{"-cfg"}, kCommandLineUnknown, "-cfg"},
      {{"--cfg"}, kCommandLineUnknown, "--cfg"},
      {{"-Cb"}, kCommandLineUnknown, "-Cb"},  // a word: /Cb, not -Cb, names the file b
      {{"-dumpx", "u"}, kCommandLineUnknown, "-dumpx"},
      {{"--dump=yes"}, kCommandLineUnknown, "--dump=yes"},
      {{"-dump", "-cols"}, kCommandLineNoValue, "-cols"},
      {{"-dump", "u", "-T"}, kCommandLineNoValue, "-T"},
      {{"-cols", "20", "u"}, kCommandLineBadColumns, "20"},
      {{"-cols", "81", "u"}, kCommandLineBadColumns, "81"},
      {{"-cols=4x", "u"}, kCommandLineBadColumns, "-cols=4x"},
      {{"-cols", "u"}, kCommandLineBadColumns, "u"},
      // "--" ends the options.
      {{"--", "-dump"}, kCommandLineOk, "C=- R=- U=-dump"},
      {{"-dump", "--", "/Cx"}, kCommandLineOk, "C=- R=- U=/Cx dump"},
      {{"--", "a", "b"}, kCommandLineUsage, "b"},
      // Help and version win over whatever else the line holds.
      {{"-h"}, kCommandLineOk, "C=- R=- U=- help"},
      {{"--help", "-cfg"}, kCommandLineOk, "C=- R=- U=- help"},
      {{"-help"}, kCommandLineOk, "C=- R=- U=- help"},
      {{"u", "--version"}, kCommandLineOk, "C=- R=- U=u version"},
      // The old mistakes keep their usage text.
      {{"u", "v"}, kCommandLineUsage, "v"},
      {{"/X"}, kCommandLineUsage, "/X"},
      {{"-X"}, kCommandLineUsage, "-X"},
      {{"/?"}, kCommandLineUsage, "/?"},
      {{"-"}, kCommandLineUsage, "-"},  // standard input is a page only for -dump
      {{"u", "/Dx", "/Q"}, kCommandLineUsage, "/Q"},
      // Nothing to open: said, never fetched as "http://".
      {{""}, kCommandLineEmptyUrl, ""},
      {{" \t"}, kCommandLineEmptyUrl, " \t"},
      {{"-dump", ""}, kCommandLineEmptyUrl, ""},
      {{"--", ""}, kCommandLineEmptyUrl, ""},
      {{"/Dx", "", "u"}, kCommandLineEmptyUrl, ""},
      {{" u"}, kCommandLineOk, "C=- R=- U= u"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a, dir.path));
    std::vector<char*> argv{const_cast<char*>("tabiro")};
    for (auto& a : args) argv.push_back(a.data());
    std::string shown = args.empty() ? "(none)" : args[0];
    StartOptions o;
    int rc = parseCommandLine(int(argv.size()), argv.data(), &o);
    EXPECT_EQ(rc, c.rc) << shown;
    std::string expected = c.options;
    for (size_t at; (at = expected.find("U=@/")) != std::string::npos;)
      expected.replace(at + 2, 1, dir.path);
    if (rc == kCommandLineOk) {
      EXPECT_EQ(describe(o), expected) << shown;
    } else if (rc != kCommandLineUsage || o.mistake) {
      EXPECT_EQ(std::string(o.mistake ? o.mistake : "(none)"), expected) << shown;
    }
  }
}

std::string startUrl(const StartOptions& o) {
  char* url = buildStartUrl(&o, "file:///home/MYHOME.HTM");
  std::string got = url ? url : "(null)";
  hostFree(url);
  return got;
}

TEST(StartupTest, StartUrl) {
  std::string longUrl = "http://h/" + std::string(300, 'p');
  std::string longPath(300, 'p');
  struct { const char* url; const char* header; std::string expected; } cases[] = {
      {nullptr, nullptr, "file:///home/MYHOME.HTM"},
      {"http://h/p", nullptr, "http://h/p"},
      {longUrl.c_str(), nullptr, longUrl},  // no command line limit
      {"file:///c:/tmp/b.htm", "c:\\tmp\\h.hed", "ngres:///c:/tmp/b.htm?c:\\tmp\\h.hed"},
      {"file:///home/u/b.htm", "/home/u/h.hed", "ngres:///home/u/b.htm?/home/u/h.hed"},
      {"file:///x", longPath.c_str(), "ngres:///x?" + longPath},
      {"abc", "h", "ngres:///?h"},  // shorter than "file:///"
  };
  for (const auto& c : cases) {
    StartOptions o{};
    o.startUrl = c.url;
    o.responseHeader = c.header;
    EXPECT_EQ(startUrl(o), c.expected) << (c.url ? c.url : "home");
  }
}

// What an argument means: a URL as it stands, an existing path as the
// file: URL of its absolute path, anything else a host for http.
TEST(StartupTest, StartArgumentForms) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  mkdir(dir.at("docs").c_str(), 0700);
  dir.write("docs/page.html", "<p>x");
  dir.write("docs/a b%.html", "<p>x");
  char real[4096];
  ASSERT_TRUE(realpath(dir.path.c_str(), real));
  std::string root = std::string("file://") + real;
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir.at("docs").c_str()), 0);
  struct { const char* arg; std::string expected; } cases[] = {
      {"page.html", root + "/docs/page.html"},
      {"./page.html", root + "/docs/page.html"},
      {"../docs/", root + "/docs/"},
      {"..", root + "/"},
      {"page.html#s2", root + "/docs/page.html#s2"},
      {"a b%.html", root + "/docs/a%20b%25.html"},
      {"www.example.com", "http://www.example.com"},
      {"localhost:8080/x", "http://localhost:8080/x"},  // a port, not a scheme
      {"missing.html", "http://missing.html"},
      // Spelled as a path, a missing one is a missing file, never a host.
      {"./missing.html", root + "/docs/missing.html"},
      {"../gone/x.html#s", root + "/gone/x.html#s"},
      {"../docs/gone dir/x%.html", root + "/docs/gone%20dir/x%25.html"},
      {"/nonexistent-tabiro/x.html", "file:///nonexistent-tabiro/x.html"},
      {"HTTP://h/p", "HTTP://h/p"},
      {"FILE:///etc/x", "FILE:///etc/x"},
      {"mailto:a@b", "mailto:a@b"},
      {"http://h/\xE6\x97\xA5 x", "http://h/%E6%97%A5%20x"},
  };
  for (const auto& c : cases) {
    StartOptions o{};
    o.startUrl = c.arg;
    EXPECT_EQ(startUrl(o), c.expected) << c.arg;
  }
  StartOptions o{};
  std::string absolute = dir.at("docs/page.html");
  o.startUrl = absolute.c_str();
  EXPECT_EQ(startUrl(o), root + "/docs/page.html");
  // With /R a path is the body's file: URL too.
  o.responseHeader = "h.hed";
  EXPECT_EQ(startUrl(o), "ngres:///" + std::string(real + 1) + "/docs/page.html?h.hed");
  ASSERT_EQ(chdir(cwd), 0);
}

// ---- machine type detection against a machine of the test's own ----

uint8_t gRom[16];
uint8_t gPort30, gPort31;
uint8_t romPeek(uint16_t segment, uint16_t offset) {
  return segment == kRomSegment && offset < 16 ? gRom[offset] : 0;
}
uint8_t portIn(uint16_t port) {
  return port == kMachinePort ? gPort30 : port == kMachinePort + 1 ? gPort31 : 0;
}

struct DetectCase {
  const char* what;
  bool farJump;       // F000:0000 at the reset vector
  uint16_t model;     // the word at FFFF:000E
  uint16_t port;      // port 30h low, 31h high
  uint8_t start;
  uint8_t expected;
};

TEST(StartupTest, MachineTypeDetection) {
  const DetectCase cases[] = {
      {"PC-88VA model 1", true, 0xFFFF, 0, 0x0F, 0x10},
      {"PC-88VA model 3", true, 0xFFFD, 0, 0x0F, 0x30},
      {"model word 0: port test", true, 0x0000, 0xFF00, 0x0F, 0x01},
      {"negated low byte 4: port test", true, 0xFFFC, 0x0000, 0x0F, 0x05},
      {"negated 0x0101 has low byte 1", true, 0xFEFF, 0, 0x0F, 0x10},
      {"negated 0x0100: low byte 0", true, 0xFF00, 0x0000, 0x0F, 0x05},
      {"no far jump: PC-9801 by high byte", false, 0xFFFF, 0xFF00, 0x0F, 0x01},
      {"PC-9801 by bit 3 of the low byte", false, 0, 0x0008, 0x0F, 0x01},
      {"bits 0 to 2 only: generic", false, 0, 0x0007, 0x0F, 0x05},
      {"nothing answers: generic", false, 0, 0x0000, 0x0F, 0x05},
      {"a forced value stays", true, 0xFFFF, 0xFFFF, 0x20, 0x20},
      {"forced PC-9801", false, 0, 0, 0x01, 0x01},
  };
  MachineOps ops{};
  ops.peekByte = romPeek;
  ops.inPort = portIn;
  useMachine(&ops);
  for (const auto& c : cases) {
    memset(gRom, 0, sizeof gRom);
    if (c.farJump) gRom[kRomJumpSegment + 1] = kRomJumpTarget >> 8;  // F000h; the offset word 0
    gRom[kRomModelWord] = c.model & 0xFF;
    gRom[kRomModelWord + 1] = c.model >> 8;
    gPort30 = c.port & 0xFF;
    gPort31 = c.port >> 8;
    EXPECT_EQ(detectMachineType(c.start), c.expected) << c.what;
  }
  useMachine(nullptr);
}

// ---- the built program ----

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

std::string toUtf8(const std::string& sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(sjis.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(sjis.data());
  size_t inLeft = sjis.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
  return s;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path;
    mkdir((dir_ + "/tmp").c_str(), 0700);
  }

  void file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  // The child's environment and arguments, then exec.
  [[noreturn]] void exec(const std::vector<std::string>& args, const char* machine) {
    if (chdir(dir_.c_str()) != 0) _exit(126);
    setenv("TMP", (dir_ + "/tmp").c_str(), 1);
    unsetenv("TEMP");
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);  // never the real user's file
    if (machine) setenv("TABIRO_MACHINE", machine, 1);
    else unsetenv("TABIRO_MACHINE");
    std::string bin = TABIRO_BIN_DIR "/tabiro";
    std::vector<char*> argv{bin.data()};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }

  // Standard input from /dev/null, output and errors through pipes, in
  // the locale given (C: the Shift_JIS bytes as they are).
  ProgramRun run(const std::vector<std::string>& args, const char* locale = "C") {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      setenv("LC_ALL", locale, 1);
      exec(args, nullptr);
    }
    close(out[1]);
    close(err[1]);
    ProgramRun r;
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    int st;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  // On a pseudo terminal; everything it wrote lands in out.
  ProgramRun runOnTerminal(const std::vector<std::string>& args, const char* machine = nullptr) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      setenv("LC_ALL", "C.UTF-8", 1);  // the console filter then writes UTF-8
      exec(args, machine);
    }
    ProgramRun r;
    char buf[4096];
    bool quitSent = false;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.out.append(buf, size_t(n));
      // Once the browser has the screen it waits for keys: Q quits.
      if (!quitSent && r.out.find("\x1b[?1049h") != std::string::npos)
        quitSent = write(master, "q", 1) == 1;
    }
    kill(pid, SIGKILL);  // one that never ended fails rather than hangs
    int st;
    waitpid(pid, &st, 0);
    close(master);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  // Keys from a pseudo terminal, standard output into the file out.txt:
  // what reached the terminal (standard error) lands in out.
  ProgramRun runOutputToFile(const std::vector<std::string>& args) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      int file = open((dir_ + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, 1) < 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      exec(args, nullptr);
    }
    ProgramRun r;
    char buf[4096];
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 10000) > 0;) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.out.append(buf, size_t(n));
    }
    kill(pid, SIGKILL);
    int st;
    waitpid(pid, &st, 0);
    close(master);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  bool workBaseEmpty() {
    std::string listing;
    FILE* p = popen(("ls -A '" + dir_ + "/tmp'").c_str(), "r");
    listing = drain(fileno(p));
    pclose(p);
    return listing.empty();
  }

  ScratchDir scratch_{"startup_prog"};
  std::string dir_;
};

TEST_F(ProgramTest, UsageForBadCommandLines) {
  file("bad.def", "xx\n");
  const std::vector<std::vector<std::string>> cases = {
      {"/X"}, {"-X"}, {"/?"}, {"-"}, {"a", "b"}, {"/Cbad.def", "/Q"}, {"/D", "u", "/Rh", "v"}};
  for (const auto& args : cases) {
    ProgramRun r = run(args);
    EXPECT_EQ(r.out, tabiroText(kUsageText)) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
    EXPECT_EQ(r.status, kUsageStatus) << args[0];
  }
}

// The usage asked for, and the version of the build, go to standard
// output with status 0; a mistake is named on standard error.
TEST_F(ProgramTest, HelpVersionAndMistakes) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, tabiroText(kUsageText), ""},
      {{"-h", "/X"}, 0, tabiroText(kUsageText), ""},
      {{"--version"}, 0, std::string("tabiro ") + kProgramVersion + "\n", ""},
      {{"-cfg"}, 1, "", "tabiro: -cfg は知らないオプションです (tabiro --help で一覧を表示)\n"},
      {{"--dump=1"}, 1, "", "tabiro: --dump=1 は知らないオプションです (tabiro --help で一覧を表示)\n"},
      {{"-dump", "-cols", "200", "u"}, 1, "", "tabiro: -cols には 21 から 80 の数を指定してください: 200\n"},
      {{"-dump", "-T"}, 1, "", "tabiro: -T の後に値を指定してください\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(toUtf8(r.err), c.err) << c.args[0];
    EXPECT_EQ(r.status, c.status) << c.args[0];
  }
  EXPECT_TRUE(workBaseEmpty());
}

// What each start argument opens, through the whole program: on a
// terminal the page it shows, without one what it writes or says.
TEST_F(ProgramTest, StartArguments) {
  mkdir((dir_ + "/docs").c_str(), 0700);
  file("docs/page.html", "<title>One</title><p>PAGE ONE TEXT</p>");
  file("docs/raw.html", "<p><b>RAW BODY</b></p>");
  file("-dash.html", "<p>DASH PAGE</p>");
  file("h.hed", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
  file("bad.def", "[general]\n\n\n100 zz\n");
  std::string page = dir_ + "/docs/page.html";
  struct {
    std::vector<std::string> args;
    bool onTerminal;
    int status;
    std::string seen;  // in what the terminal showed, else in standard output
  } cases[] = {
      {{page}, true, 0, "PAGE ONE TEXT"},
      {{dir_ + "/docs/"}, true, 0, "raw.html"},
      {{"/dev/"}, true, 0, "/dev/ の一覧"},  // not /D and "ev/"
      {{"/Rh.hed", dir_ + "/docs/raw.html"}, true, 0, "<p><b>RAW BODY</b></p>"},  // the text as it is
      {{"--", "-dash.html"}, true, 0, "DASH PAGE"},
      {{"-dump", page}, false, 0, "PAGE ONE TEXT"},
      {{"-dump", "--", "-dash.html"}, false, 0, "DASH PAGE"},
  };
  for (const auto& c : cases) {
    ProgramRun r = c.onTerminal ? runOnTerminal(c.args) : run(c.args, "C.UTF-8");
    EXPECT_NE(r.out.find(c.seen), std::string::npos) << c.args[0] << "\n" << r.out;
    EXPECT_EQ(r.status, c.status) << c.args[0];
  }
  // /C with a file that exists nowhere as a path: the definition file.
  ProgramRun r = run({"/Cbad.def", page});
  EXPECT_EQ(toUtf8(r.err), "[bad.def の 4 行目に誤りがあります。:文法エラー]\a\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(workBaseEmpty());
}

struct DefinitionCase {
  std::vector<std::string> args;
  int status;
  std::string report;
};

TEST_F(ProgramTest, DefinitionFileErrorsEndTheRun) {
  file("bad.def", "[general]\n\n; comment\n100 zz\n");
  file("late.def", "[general]\n" + std::string(298, '\n') + "oops\n");
  file("wrap.def", "[general]\n" + std::string(254, '\n') + "oops\n");
  // A 16-bit counter would read line 65,536 as line 0: success.
  file("long.def", "[general]\n" + std::string(65534, '\n') + "oops\n");
  mkdir((dir_ + "/folder.def").c_str(), 0700);
  const DefinitionCase cases[] = {
      {{"/Cfolder.def"}, 255,
       "[folder.def の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n"},
      {{"/C/dev/null"}, 255,
       "[/dev/null の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n"},
      {{"/Clong.def"}, 255, "[long.def の 65536 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/Cmissing.def"}, 255,
       "[missing.def の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n"},
      {{"/C"}, 255, "[ の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n"},
      {{"-cbad.def"}, 4, "[bad.def の 4 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/D", "/Cbad.def", "/d"}, 4, "[bad.def の 4 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/Cmissing.def", "http://h/", "/cbad.def"}, 4,
       "[bad.def の 4 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/Clate.def"}, 300 & 0xFF, "[late.def の 300 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/Cwrap.def"}, 255, "[wrap.def の 256 行目に誤りがあります。:文法エラー]\a\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.args);
    EXPECT_EQ(toUtf8(r.err), c.report) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.status, c.status) << c.args[0];
  }
  EXPECT_TRUE(workBaseEmpty());  // no work directory was made
}

// The user's own file is read after the shipped one, and a fault in it
// ends the run as one in the shipped file does, named by its path; a /C
// file is the whole configuration, so the user's file is not read then.
TEST_F(ProgramTest, TheUsersOwnFileAndItsFaults) {
  mkdir((dir_ + "/config").c_str(), 0700);
  mkdir((dir_ + "/config/tabiro").c_str(), 0700);
  file("config/tabiro/TABIRO.DEF", "[general]\n101 3\n1 [Q] NoSuchCommand\n");
  file("good.def", "[general]\n101 3\n");
  std::string user = dir_ + "/config/tabiro/TABIRO.DEF";
  const DefinitionCase cases[] = {
      {{}, 3, "[" + user + " の 3 行目に誤りがあります。:文法エラー]\a\n"},
      {{"http://h/"}, 3, "[" + user + " の 3 行目に誤りがあります。:文法エラー]\a\n"},
      // Read whole: start-up goes on to the terminal, which a pipe is not.
      {{"/Cgood.def"}, 1, "[標準入力が端末ではありません。ページを書き出すには -dump を使ってください。]\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.args);
    EXPECT_EQ(toUtf8(r.err), c.report) << c.args.size();
    EXPECT_EQ(r.status, c.status) << c.args.size();
  }
  // A place of that name that is no file is a fault too.
  unlink(user.c_str());
  mkdir(user.c_str(), 0700);
  ProgramRun r = run({});
  EXPECT_EQ(toUtf8(r.err), "[" + user + " の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n");
  EXPECT_EQ(r.status, 255);
}

// Start-up hands the reader the special settings: a binding and an
// extension rule are taken, a binding the console refuses stops the read.
TEST_F(ProgramTest, SpecialSettingsReachTheirHandlers) {
  file("special.def", "[general]\n1 [Q] Quit\n11 htm text/html\n1 [;] Top\n");
  ProgramRun r = run({"/Cspecial.def"});
  EXPECT_EQ(toUtf8(r.err), "[special.def の 4 行目に誤りがあります。:文法エラー]\a\n");
  EXPECT_EQ(r.status, 4);
}

// Without -dump a run in a pipe is told of -dump, in the locale's code,
// with no bell; a terminal whose machine has no keyboard still says so.
TEST_F(ProgramTest, NoTerminalSaysUseDump) {
  const std::string input = "[標準入力が端末ではありません。ページを書き出すには -dump を使ってください。]\n";
  const std::string output = "[標準出力が端末ではありません。ページを書き出すには -dump を使ってください。]";
  ProgramRun r = run({"http://127.0.0.1:1/"});
  EXPECT_EQ(toUtf8(r.err), input);  // C: the Shift_JIS bytes
  EXPECT_EQ(r.status, 1);
  r = run({"http://127.0.0.1:1/"}, "C.UTF-8");
  EXPECT_EQ(r.err, input);  // UTF-8 as it is
  EXPECT_EQ(r.status, 1);
  r = runOutputToFile({"http://127.0.0.1:1/"});
  EXPECT_NE(r.out.find(output), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\a'), std::string::npos);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(workBaseEmpty());
}

TEST_F(ProgramTest, StartsOnATerminalWithTheShippedFile) {
  ProgramRun r = runOnTerminal({});
  EXPECT_EQ(r.status, 0) << toUtf8(r.out);
  EXPECT_TRUE(workBaseEmpty());  // the private work directory is gone again
}

TEST_F(ProgramTest, Setting102ForcesTheMachineType) {
  file("generic.def", "[general]\n102 5\n");
  file("pc98.def", "[general]\n102 1\n1 [Q] Quit\n");
  struct { const char* def; const char* machine; int status; } cases[] = {
      {"/Cgeneric.def", nullptr, 1},    // a PC-9801 terminal forced generic
      {"/Cpc98.def", "generic", 0},     // generic hardware forced PC-9801
      {"/Cpc98.def", "pc88va", 0},
  };
  for (const auto& c : cases) {
    ProgramRun r = runOnTerminal({c.def}, c.machine);
    EXPECT_EQ(r.status, c.status) << c.def << " " << (c.machine ? c.machine : "");
    bool refused = r.out.find("[このマシンにはキーボードがありません。]") != std::string::npos;
    EXPECT_EQ(refused, c.status == 1) << c.def << "\n" << r.out;
  }
}

TEST_F(ProgramTest, CacheProgramThatCannotLoadIsReportedAndSkipped) {
  file("cache.def", "[general]\n312 './no-such-cache'\n1 [Q] Quit\n");
  ProgramRun r = runOnTerminal({"/Ccache.def"});
  EXPECT_NE(r.out.find("[キャッシュプログラムをロードできません。]\a"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.status, 0);
}

}  // namespace
