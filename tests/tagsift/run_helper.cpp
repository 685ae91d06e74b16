/*
 * Runs the tagsift binary in a forked child whose working directory is the scratch directory, then
 * waits and returns its exit status and output. The output travels through two files in that
 * directory, deleted once read.
 */
#include "tagsift/run_helper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void execChild(const ScratchDir& dir, const std::vector<std::string>& args,
                            const RunOptions& options) {
  int out = open(dir.at(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err = open(dir.at(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Failed setup ends in 127, as does a failed execv; _exit skips the exit handlers and stdio
  // buffers inherited from the test process.
  if (out < 0 || err < 0 || chdir(dir.path.c_str()) != 0) _exit(127);
  dup2(out, 1);
  dup2(err, 2);
  if (options.fileSizeLimit > 0) {
    // Writes past the limit fail with EFBIG instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    // Limit and ignored signal both survive execv.
    struct rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // putenv keeps the pointer itself, hence the copy.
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
  // A child killed by a signal keeps status -1, yet its output is still collected.
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = dir.read(".stdout");
  r.err = dir.read(".stderr");
  unlink(dir.at(".stdout").c_str());
  unlink(dir.at(".stderr").c_str());
  return r;
}
