// Runs the built tagsift in a scratch directory and collects what it left.
#pragma once
#include <string>
#include <vector>

struct RunResult {
  int status;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> env;  // extra NAME=value entries
  long fileSizeLimit = 0;        // bytes; 0 leaves the limit alone
};

// A private directory made with mkdtemp, removed with its contents.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeDir(const std::string& name) const;

 private:
  std::string path_;
};

// Runs TABIRO_BIN_DIR/tagsift with args, its working directory dir.
RunResult runTagsift(const ScratchDir& dir, const std::vector<std::string>& args,
                     const RunOptions& options = {});
