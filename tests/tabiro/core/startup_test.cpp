/*
 * Checks start-up from two sides. The first tests call the command line, start URL and machine
 * detection functions in the test's own process, the last of these against ROM bytes and port
 * values held in globals. The ProgramTest cases write definition files into a scratch directory
 * and run the built program there as a child, either on pipes without a terminal or on a pseudo
 * terminal. They judge it by exit status and by text, which toUtf8 turns from CP932 into UTF-8
 * where the program wrote it raw.
 */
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

#include "platform/machine.h"
#include "platform/machine_calls.h"
#include "platform/memory.h"
#include "support/scratch_dir.h"
#include "tabiro/core/startup.h"

namespace {

// ---- the command line and the start URL, as functions ----

std::string describe(const StartOptions& o) {
  // A null shows as "-", so an option not given (C=-) stays apart from one given empty (C=, from a
  // bare /C).
  auto text = [](const char* s) { return s ? std::string(s) : std::string("-"); };
  return "C=" + text(o.definitionFile) + " R=" + text(o.responseHeader) +
         " U=" + text(o.startUrl) + (o.dFlag ? " D" : "");
}

struct CommandLineCase {
  std::vector<const char*> args;
  int rc;
  const char* options;
};

// Either / or - leads an option, in either letter case, and the last of a repeated option wins:
// /Ca -Cb gives C=b. A second URL, an unknown letter or a bare / or - is a usage error, wherever
// it stands.
TEST(StartupTest, CommandLine) {
  const CommandLineCase cases[] = {
      {{}, kCommandLineOk, "C=- R=- U=-"},
      {{"/Cx.def"}, kCommandLineOk, "C=x.def R=- U=-"},
      {{"-cx.def"}, kCommandLineOk, "C=x.def R=- U=-"},
      {{"/C"}, kCommandLineOk, "C= R=- U=-"},
      {{"/Ca", "-Cb"}, kCommandLineOk, "C=b R=- U=-"},
      {{"http://h/", "/D", "/d"}, kCommandLineOk, "C=- R=- U=http://h/ D"},
      {{"/Rh.hed"}, kCommandLineOk, "C=- R=- U=-"},  // dropped without a URL
      {{"/rh.hed", "u", "/Rg.hed"}, kCommandLineOk, "C=- R=g.hed U=u"},
      {{"u", "v"}, kCommandLineUsage, ""},
      {{"/X"}, kCommandLineUsage, ""},
      {{"-"}, kCommandLineUsage, ""},
      {{"/"}, kCommandLineUsage, ""},
      {{"u", "/Dx", "/Q"}, kCommandLineUsage, ""},
  };
  for (const auto& c : cases) {
    // argv[0] holds the program's name, so a row with no arguments still passes a count of 1.
    std::vector<char*> argv{const_cast<char*>("tabiro")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    StartOptions o;
    int rc = parseCommandLine(int(argv.size()), argv.data(), &o);
    EXPECT_EQ(rc, c.rc) << c.options;
    // A usage row has no options to compare: its expected text is empty and serves only as the
    // failure label.
    if (rc == kCommandLineOk) { EXPECT_EQ(describe(o), c.options); }
  }
}

// The result belongs to the caller: it is copied into a string, then released with hostFree.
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
  // The expected URLs start from the path with its symbolic links resolved, because the working
  // directory is reported that way after the chdir below.
  ASSERT_TRUE(realpath(dir.path.c_str(), real));
  std::string root = std::string("file://") + real;
  // Relative arguments resolve against the working directory, which the whole test process shares.
  // It is kept here and put back at the end.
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
      {"HTTP://h/p", "HTTP://h/p"},
      {"FILE:///etc/x", "FILE:///etc/x"},
      {"mailto:a@b", "mailto:a@b"},
      {"http://h/\xE6\x97\xA5 x", "http://h/%E6%97%A5%20x"},
  };
  // A mismatch is an EXPECT, not an ASSERT, so the loop runs on and the directory is still
  // restored.
  for (const auto& c : cases) {
    StartOptions o{};
    o.startUrl = c.arg;
    EXPECT_EQ(startUrl(o), c.expected) << c.arg;
  }
  StartOptions o{};
  // The string needs a name of its own: startUrl only points into it and must stay valid through
  // the call.
  std::string absolute = dir.at("docs/page.html");
  o.startUrl = absolute.c_str();
  EXPECT_EQ(startUrl(o), root + "/docs/page.html");
  ASSERT_EQ(chdir(cwd), 0);
}

// ---- machine type detection against a machine of the test's own ----

uint8_t gRom[16];
uint8_t gPort30, gPort31;
// Only the 16 bytes of gRom answer; a read anywhere else gives 0, which matches neither a jump nor
// a model.
uint8_t romPeek(uint16_t segment, uint16_t offset) {
  return segment == kRomSegment && offset < 16 ? gRom[offset] : 0;
}
// The two ports next to each other give the two test bytes; other ports read 0.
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

// A start value of 0x0F asks for detection; the forced values 0x20 and 0x01 come back unchanged.
// With the far jump present, the low byte of the negated model word decides: 0xFFFD negates to 3
// and gives 0x30, while 0xFFFC negates to 4 and falls through to the ports. There a high byte of
// FFh or bit 3 of the low byte means PC-9801 (0x01), else generic (0x05).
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
    // Cleared for each row, or the far jump of an earlier row would still be there for a row
    // without one.
    memset(gRom, 0, sizeof gRom);
    if (c.farJump) gRom[kRomJumpSegment + 1] = kRomJumpTarget >> 8;  // F000h; the offset word 0
    // Words lie low byte first, as the 8086 stores them: 0xFFFD becomes FD, FF.
    gRom[kRomModelWord] = c.model & 0xFF;
    gRom[kRomModelWord + 1] = c.model >> 8;
    gPort30 = c.port & 0xFF;
    gPort31 = c.port >> 8;
    EXPECT_EQ(detectMachineType(c.start), c.expected) << c.what;
  }
  // Takes the test's machine out again before ops, a local, goes out of scope.
  useMachine(nullptr);
}

// ---- the built program ----

struct ProgramRun {
  // Stays -1 for a child that did not exit by itself, such as one ended by a signal, so it matches
  // no expected status.
  int status = -1;
  std::string out, err;
};

// Three output bytes for each input byte are enough: a one-byte half-width katakana takes three in
// UTF-8. iconv lowers outLeft as it writes, so the difference is the length used. At a byte it
// cannot convert it stops, and the shortened text then fails the comparison.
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

// Reads until end of file or an error. On a pipe the end comes only once every copy of the write
// end is closed.
std::string drain(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
  return s;
}

// Each test has its own scratch directory, which is the child's working directory, its
// configuration home and, in tmp, the base for its work directories.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path;
    mkdir((dir_ + "/tmp").c_str(), 0700);
  }

  // The stream is a temporary, so the bytes are flushed and the file closed before a child can
  // start. Folders in the name must exist already.
  void file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  // The child's environment and arguments, then exec.
  [[noreturn]] void exec(const std::vector<std::string>& args, const char* machine) {
    // Definition files are given by relative names such as /Cbad.def, so the child has to start in
    // the scratch directory. Leaving through _exit keeps the forked copy from running the test
    // process's exit handlers.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    setenv("TMP", (dir_ + "/tmp").c_str(), 1);
    unsetenv("TEMP");
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);  // never the real user's file
    // Without a machine the variable is removed, so a value in the tester's own environment cannot
    // change the result.
    if (machine) setenv("TABIRO_MACHINE", machine, 1);
    else unsetenv("TABIRO_MACHINE");
    std::string bin = TABIRO_BIN_DIR "/tabiro";
    std::vector<char*> argv{bin.data()};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure; 127 then marks a program that could not be started, apart from 126
    // for the directory.
    execv(bin.c_str(), argv.data());
    _exit(127);
  }

  // Standard input from /dev/null, output and errors through pipes.
  ProgramRun run(const std::vector<std::string>& args) {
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
      exec(args, nullptr);
    }
    // The parent's copies of the write ends must go first, or drain would wait for ever for the
    // end of the output.
    close(out[1]);
    close(err[1]);
    ProgramRun r;
    // Read before waitpid: a child blocked on a full pipe would never exit.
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
    // The child gets the terminal's other side as standard input, output and errors, so both kinds
    // of text arrive together.
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      setenv("LC_ALL", "C.UTF-8", 1);  // the console filter then writes UTF-8
      exec(args, machine);
    }
    ProgramRun r;
    char buf[4096];
    // The search below covers all output so far, not just the last block, so a sequence split
    // between two reads is still found. The flag keeps Q from being sent twice.
    bool quitSent = false;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      // Ten seconds without output end the wait; the limit starts anew with each block.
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
    // A child that had already ended keeps its own exit status despite the signal, as it was not
    // yet waited for.
    waitpid(pid, &st, 0);
    close(master);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

  // ls -A lists dot files too, so a hidden leftover also counts.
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

const char kUsage[] =
    "TABIRO on KUMO v0.4j  for PC-98x1/PC-88VA\n\n"
    "書式： TABIRO [option] url\n"
    "       URL\n"
    "         http://host.domain:port/path/name  \n"
    "         file:///d:/path/name               (ローカルファイル)\n\n"
    "       オプション\n"
    "         /C設定ファイル名  設定ファイルを指定\n\n"
    "       起動後[F1]または[?]キーで操作方法を表示\n"
    "       TABIRO と同じディレクトリに TABIRO.DEF/TBHELP.TXT/MYHOME.HTMが必要。\n\n";

TEST_F(ProgramTest, UsageForBadCommandLines) {
  // This file would give an error of its own if read. The row with /Cbad.def and /Q still expects
  // the usage text, so the whole command line is checked first.
  file("bad.def", "xx\n");
  const std::vector<std::vector<std::string>> cases = {
      {"/X"}, {"-"}, {"/"}, {"a", "b"}, {"/Cbad.def", "/Q"}, {"/D", "u", "/Rh", "v"}};
  for (const auto& args : cases) {
    ProgramRun r = run(args);
    EXPECT_EQ(toUtf8(r.out), kUsage) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
    EXPECT_EQ(r.status, kUsageStatus) << args[0];
  }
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
  // A folder and /dev/null could both be opened by the system, yet are reported like a missing
  // file.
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
  // The last row gets as far as the keyboard check, which shows that the fault in the user's file
  // was not met.
  const DefinitionCase cases[] = {
      {{}, 3, "[" + user + " の 3 行目に誤りがあります。:文法エラー]\a\n"},
      {{"http://h/"}, 3, "[" + user + " の 3 行目に誤りがあります。:文法エラー]\a\n"},
      {{"/Cgood.def"}, 1, "[このマシンにはキーボードがありません。]\a\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.args);
    // Labelled by the argument count, since the first row has no args[0].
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

TEST_F(ProgramTest, NoKeyboardRefusesToStart) {
  file("good.def", "[general]\n101 3\n");
  // The second row's /R has no URL to go with and is dropped, so both rows end alike.
  for (const auto& args : std::vector<std::vector<std::string>>{{"/Cgood.def"},
                                                                 {"/Cgood.def", "/Rh.hed"}}) {
    ProgramRun r = run(args);
    EXPECT_EQ(toUtf8(r.err), "[このマシンにはキーボードがありません。]\a\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(ProgramTest, StartsOnATerminalWithTheShippedFile) {
  ProgramRun r = runOnTerminal({});
  EXPECT_EQ(r.status, 0) << toUtf8(r.out);
  EXPECT_TRUE(workBaseEmpty());  // the private work directory is gone again
}

// The setting takes the codes the detection gives: 5 is generic, 1 is PC-9801. It overrides the
// hardware in both directions, and only the runs that reach the screen need Q bound.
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
  }
}

TEST_F(ProgramTest, CacheProgramThatCannotLoadIsReportedAndSkipped) {
  file("cache.def", "[general]\n312 './no-such-cache'\n1 [Q] Quit\n");
  ProgramRun r = runOnTerminal({"/Ccache.def"});
  // Compared without toUtf8, because on the terminal the text already arrives as UTF-8.
  EXPECT_NE(r.out.find("[キャッシュプログラムをロードできません。]\a"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.status, 0);
}

}  // namespace
