/*
 * Tests how programs are searched for, started and waited for, using small shell scripts and this
 * very binary as children. A static object looks for a role in the environment before main and, if
 * there is one, plays it and exits without running a test. The tests lay out scratch directories,
 * point PATH at them and run a child by name, then compare its status and termination type.
 * Further tests cover the terminal hooks, the COMSPEC default and input fed to a child.
 */
#include "platform/process.h"
#include "platform/program_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/env.h"
#include "platform/paths.h"
#include "support/env_var.h"
#include "support/scratch_dir.h"

namespace {

// This test binary doubles as a child program: started with TB_CHILD_ROLE
// set, it plays that role before the tests' main runs. argv[0] is taken
// from /proc/self/cmdline, since a script never sees it.
struct ChildRole {
  // Returns only when no role is set; each known role ends in _exit, so 60 is reached by an
  // unknown role alone. Status 50 means that the announcement failed.
  ChildRole() {
    const char* role = getenv("TB_CHILD_ROLE");
    if (!role) return;
    unsetenv("TB_CHILD_ROLE");
    if (!strcmp(role, "args")) writeArgs(getenv("TB_CHILD_OUT"));
    if (!strcmp(role, "resident")) _exit(hostAnnounceResident() == 0 ? 0 : 50);
    if (!strcmp(role, "resident-detached")) detachThenAnnounce();
    _exit(60);
  }
  static void writeArgs(const char* outPath) {
    int in = open("/proc/self/cmdline", O_RDONLY);
    int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buf[4096];
    ssize_t n = read(in, buf, sizeof buf);
    // The kernel ends each argument with a NUL, so each one, even an empty one, shows up as its
    // text and a bar.
    for (ssize_t i = 0; i < n; ++i) if (!buf[i]) buf[i] = '|';
    ssize_t ignored = write(out, buf, n > 0 ? size_t(n) : 0);
    (void)ignored;
    _exit(0);
  }
  // The resident part lives on with the announcement pipe still open.
  static void detachThenAnnounce() {
    // The forked process inherits the pipe and keeps it open for three seconds, so a parent that
    // waited for the end of the pipe would be held up that long.
    if (fork() == 0) {
      sleep(3);
      _exit(0);
    }
    _exit(hostAnnounceResident() == 0 ? 0 : 50);
  }
} gChildRole;

// Program directory, two PATH entries and a current directory.
struct Places : ScratchDir {
  // Only p1 and p2 go into the path list; prog is handed over apart from it and cwd is meant to be
  // missed.
  Places() {
    for (const char* d : {"prog", "p1", "p2", "cwd"}) mkdir(at(d).c_str(), 0700);
  }
  std::string pathList() const { return at("p1") + ":" + at("p2"); }
  // Gives the result relative to the scratch directory, as in "p1/moji", or "-" when nothing is
  // found, so the cases need not know where that directory lies.
  std::string find(const char* name, const std::string& pathList) const {
    char out[PATH_MAX];
    std::string prog = at("prog");
    if (findProgramIn(name, prog.c_str(), pathList.c_str(), out, sizeof out) != 0) return "-";
    std::string found = out;
    return found.rfind(path + "/", 0) == 0 ? found.substr(path.size() + 1) : found;
  }
};

// The result starts as -1, -1, values that no expected outcome has, so a field left unset is
// noticed. The argument pointers are borrowed and a null ends the list, as exec wants it.
ChildResult run(const std::string& program, std::initializer_list<const char*> args, int* rc) {
  std::vector<char*> argv;
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  ChildResult r = {-1, -1};
  *rc = hostRunChild(program.c_str(), argv.data(), &r);
  return r;
}

}  // namespace

TEST(FindProgram, SearchOrder) {
  Places p;
  p.script("prog/both", "");
  p.script("p1/both", "");
  p.script("p2/later", "");
  p.script("p1/moji", "");
  p.script("p1/CASE", "");
  p.script("p1/case", "");
  p.script("p2/UPPER", "");
  p.script("prog/upper", "");
  p.write("p1/plain", "not executable");
  p.script("p2/plain", "");
  mkdir(p.at("p1/adir").c_str(), 0700);
  p.script("p2/adir", "");
  p.script("cwd/here", "");
  struct Case {
    const char* name;
    std::string found;
  } cases[] = {
      {"both", "prog/both"},    // the program directory first
      {"later", "p2/later"},
      {"MOJI", "p1/moji"},      // the lower-case fallback
      {"CASE", "p1/CASE"},      // the name as given before lower case
      {"UPPER", "prog/upper"},  // places before cases
      {"plain", "p2/plain"},    // not executable: skipped
      {"adir", "p2/adir"},      // a directory: skipped
      {"here", "-"},            // never the current directory
      {"absent", "-"},
      {"", "-"},
  };
  // Changes the current directory for one scope. An empty saved marks a failure to do so. Going
  // back must succeed, otherwise later tests would run in the wrong place, hence the abort. Being
  // declared after p, it is destroyed first, so the old directory is back before p goes.
  struct InDir {
    char saved[PATH_MAX];
    explicit InDir(const std::string& dir) {
      if (!getcwd(saved, sizeof saved) || chdir(dir.c_str()) != 0) saved[0] = '\0';
    }
    ~InDir() {
      if (saved[0] && chdir(saved) != 0) abort();
    }
  } inCwd(p.at("cwd"));
  ASSERT_TRUE(inCwd.saved[0]);
  // An empty entry conventionally means the current directory, so both it and "." would lead to
  // "here" if the search honoured them.
  std::string withCwd = ":.:cwd:" + p.pathList() + ":";  // empty and relative entries
  for (const Case& c : cases) EXPECT_EQ(p.find(c.name, withCwd), c.found) << c.name;
  char out[PATH_MAX];
  // With a separator in the name neither the program directory nor the path list is needed, and
  // here a relative name is fine.
  EXPECT_EQ(findProgramIn("./here", nullptr, "", out, sizeof out), 0);
  EXPECT_STREQ(out, "./here");
}

TEST(FindProgram, NameWithSeparatorIsTakenAsGiven) {
  Places p;
  p.script("p2/tool", "");
  char out[PATH_MAX];
  std::string full = p.at("p2/tool");
  EXPECT_EQ(findProgramIn(full.c_str(), nullptr, "", out, sizeof out), 0);
  EXPECT_EQ(full, out);
  // Only "tool" exists. A name with a separator gets no lower-case fallback, and its last part is
  // not looked up in the path list either.
  std::string missing = p.at("p2/TOOL");
  EXPECT_EQ(findProgramIn(missing.c_str(), nullptr, p.pathList().c_str(), out, sizeof out), -1);
}

TEST(RunChild, ArgumentsArePassedAsGiven) {
  Places p;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // readlink does not end its result with a NUL, which is why one byte was kept free.
  self[n] = '\0';
  // The link makes this binary reachable as "netgrab"; the call below asks for "NETGRAB" and
  // relies on the lower-case fallback.
  ASSERT_EQ(symlink(self, p.at("p1/netgrab").c_str()), 0);
  EnvVar path("PATH", p.pathList().c_str());
  EnvVar role("TB_CHILD_ROLE", "args");
  EnvVar out("TB_CHILD_OUT", p.at("args").c_str());
  int rc;
  ChildResult r = run("NETGRAB", {"netgrab.exe", " ", "@/w/__ORDER_", ""}, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.termination, kChildNormal);
  // Four arguments, four bars: the blank one stays a blank and the empty one leaves only its bar.
  // The first is the given argv[0], not the name of the file that was found.
  EXPECT_EQ(p.read("args"), "netgrab.exe| |@/w/__ORDER_||");
}

TEST(RunChild, StatusAndTerminationType) {
  Places p;
  p.script("p1/ok", "exit 0");
  p.script("p1/three", "exit 3");
  p.script("p1/big", "exit 255");
  p.script("p1/intr", "kill -INT $$; sleep 5");
  p.script("p1/term", "kill -TERM $$; sleep 5");
  p.script("p1/kill", "kill -KILL $$; sleep 5");
  // The parent ignores SIGINT while it waits: this child's CTRL+C must
  // not end the test binary.
  p.script("p1/hitparent", "kill -INT $PPID; exit 4");
  // A child ended by a signal reports 128 plus the signal number, so SIGTERM, 15, gives 143.
  // SIGINT has a termination type of its own, while 255 is still an ordinary exit.
  struct Case {
    const char* name;
    int status, termination;
  } cases[] = {
      {"ok", 0, kChildNormal},
      {"three", 3, kChildNormal},
      {"big", 255, kChildNormal},
      {"intr", 128 + SIGINT, kChildInterrupted},
      {"term", 128 + SIGTERM, kChildSignalled},
      {"kill", 128 + SIGKILL, kChildSignalled},
      {"hitparent", 4, kChildNormal},
  };
  EnvVar path("PATH", p.pathList().c_str());
  struct sigaction before, after;
  // Read before the first child and compared after the last, to see that ignoring SIGINT does not
  // outlast the wait.
  sigaction(SIGINT, nullptr, &before);
  for (const Case& c : cases) {
    int rc;
    ChildResult r = run(c.name, {c.name}, &rc);
    ASSERT_EQ(rc, 0) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.termination, c.termination) << c.name;
  }
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler) << "SIGINT handling is given back";
}

TEST(RunChild, StartFailures) {
  Places p;
  // The search accepts this file, as it exists and is made executable, but exec then fails for
  // want of the interpreter. That failure has to reach the caller as -1.
  p.write("p1/badinterp", "#!/nonexistent/interpreter\n");
  chmod(p.at("p1/badinterp").c_str(), 0755);
  p.script("p1/fine", "exit 0");
  EnvVar path("PATH", p.pathList().c_str());
  int rc;
  run("absent", {"absent"}, &rc);
  EXPECT_EQ(rc, -1);
  run("badinterp", {"badinterp"}, &rc);
  EXPECT_EQ(rc, -1) << "exec failure is no exit status";
  ChildResult r;
  EXPECT_EQ(hostRunChild("fine", nullptr, &r), -1);

  // Counted from here, the second start fails and the third works again, so the injected failure
  // strikes once.
  hostFailChildStartAt(2);
  int results[3];
  for (int& result : results) run("fine", {"fine"}, &result);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], -1);
  EXPECT_EQ(results[2], 0);
}

TEST(RunChild, ResidentAnnouncement) {
  Places p;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  // The child is this binary again, under another name, and the role variable decides how it
  // behaves.
  ASSERT_EQ(symlink(self, p.at("p1/tbcache").c_str()), 0);
  EnvVar path("PATH", p.pathList().c_str());
  struct Case {
    const char* role;
    int status, termination;
  } cases[] = {
      {"resident", 0, kChildResident},
      {"resident-detached", 0, kChildResident},  // must not wait for the part left behind
      {"none", 60, kChildNormal},
  };
  for (const Case& c : cases) {
    EnvVar role("TB_CHILD_ROLE", c.role);
    int rc;
    ChildResult r = run("tbcache", {"tbcache", "/I72"}, &rc);
    ASSERT_EQ(rc, 0) << c.role;
    EXPECT_EQ(r.status, c.status) << c.role;
    EXPECT_EQ(r.termination, c.termination) << c.role;
  }
  // Called in the test process itself, which no parent started with such a pipe: without the
  // variable there is nothing to announce to.
  EnvVar none("TABIRO_RESIDENT_FD", nullptr);
  EXPECT_EQ(hostAnnounceResident(), -1);
  // Descriptor 0 is a well-formed number, so the number alone must not be enough.
  EnvVar bogus("TABIRO_RESIDENT_FD", "0");  // not our pipe
  EXPECT_EQ(hostAnnounceResident(), -1);
}

namespace {

// The hooks take no arguments, so the log and the directory reach them through these two
// variables, which the test sets first.
std::string gHookLog;
std::string gHookDir;
void beforeHook() {
  gHookLog += "before;";
  std::ofstream(gHookDir + "/marker") << "m";
}
// Logs "after-child" only if the child has already left its file; run too early, it would log
// "after-nothing".
void afterHook() {
  std::ifstream in(gHookDir + "/seen");
  gHookLog += in ? "after-child;" : "after-nothing;";
}

}  // namespace

TEST(RunChild, TerminalHooksBracketTheChild) {
  Places p;
  gHookDir = p.path;
  gHookLog.clear();
  // The script creates "seen" only if "marker" is there, so the log proves the whole order: first
  // hook, child, second hook.
  p.script("p1/check", "test -f '" + p.at("marker") + "' && : > '" + p.at("seen") + "'");
  EnvVar path("PATH", p.pathList().c_str());
  setChildTerminalHooks(beforeHook, afterHook);
  int rc;
  run("check", {"check"}, &rc);
  run("absent", {"absent"}, &rc);  // nothing to hand the terminal over for
  // The hooks are global state and would otherwise be called for children of later tests.
  setChildTerminalHooks(nullptr, nullptr);
  EXPECT_EQ(gHookLog, "before;after-child;");
}

TEST(Environment, ComspecDefaultsToTbcmdBesideTheProgram) {
  char* argv[] = {const_cast<char*>("platform_test"), nullptr};
  hostSetProgramArgs(1, argv);
  // The program directory ends in a slash, so the name is simply appended.
  std::string beside = std::string(hostProgramDir()) + "tbcmd";
  struct Case {
    const char* value;
    std::string comspec;
  } cases[] = {
      {nullptr, beside},
      {"", beside},
      {"/usr/local/bin/othershell", "/usr/local/bin/othershell"},
  };
  for (const Case& c : cases) {
    EnvVar comspec("COMSPEC", c.value);
    EXPECT_EQ(hostComspec(), c.comspec);
  }
  EnvVar set("TB_SOME_VAR", "v");
  EXPECT_STREQ(hostGetEnv("TB_SOME_VAR"), "v");
  EnvVar unset("TB_SOME_VAR", nullptr);
  EXPECT_EQ(hostGetEnv("TB_SOME_VAR"), nullptr);
}

TEST(RunChild, InputIsFedThroughAPipe) {
  Places p;
  // The child copies the line it reads, then reads once more: the pipe
  // must be at its end, not waiting on the terminal.
  p.script("p1/reader", "IFS= read -r line; echo \"$line\" > \"$1\"; "
                        "if IFS= read -r more; then echo more >> \"$1\"; fi; exit 0");
  EnvVar path("PATH", p.pathList().c_str());
  std::string out = p.at("got");
  // The second entry is the script's "$1", the file it writes to.
  char* argv[] = {const_cast<char*>("reader"), const_cast<char*>(out.c_str()), nullptr};
  ChildInput input{"user:secret\n", 12};
  ChildResult r{};
  ASSERT_EQ(hostRunChildWithInput("reader", argv, &input, &r), 0);
  EXPECT_EQ(r.status, 0);
  // A second line would have added "more", so an exact match also shows that the pipe was closed
  // after the input.
  EXPECT_EQ(p.read("got"), "user:secret\n");

  // One byte over the limit is refused with -1 instead of being cut.
  std::string big(kChildInputMax + 1, 'x');
  ChildInput tooLong{big.data(), big.size()};
  EXPECT_EQ(hostRunChildWithInput("reader", argv, &tooLong, &r), -1);
}
