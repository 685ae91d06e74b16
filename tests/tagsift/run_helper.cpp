#include "tagsift/run_helper.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

static int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

ScratchDir::ScratchDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tagsift_cli.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(file(name), std::ios::binary) << bytes;
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::exists(const std::string& name) const {
  struct stat st;
  return stat(file(name).c_str(), &st) == 0;
}

void ScratchDir::makeDir(const std::string& name) const { mkdir(file(name).c_str(), 0700); }

namespace {

[[noreturn]] void execChild(const ScratchDir& dir, const std::vector<std::string>& args,
                            const RunOptions& options) {
  int out = open(dir.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err = open(dir.file(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
  dup2(out, 1);
  dup2(err, 2);
  if (options.fileSizeLimit > 0) {
    // Writes past the limit fail with EFBIG instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  for (const std::string& e : options.env) putenv(strdup(e.c_str()));
  std::string program = std::string(TABIRO_BIN_DIR) + "/tagsift";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("tagsift"));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

RunResult runTagsift(const ScratchDir& dir, const std::vector<std::string>& args,
                     const RunOptions& options) {
  RunResult r{-1, "", ""};
  pid_t pid = fork();
  if (pid == 0) execChild(dir, args, options);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = dir.read(".stdout");
  r.err = dir.read(".stderr");
  unlink(dir.file(".stdout").c_str());
  unlink(dir.file(".stderr").c_str());
  return r;
}
