// Runs the built tagsift in a scratch directory and collects what it left.
#pragma once
#include <string>
#include <vector>

#include "support/scratch_dir.h"

struct RunResult {
  int status;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> env;  // extra NAME=value entries
  long fileSizeLimit = 0;        // bytes; 0 leaves the limit alone
};

// Runs TABIRO_BIN_DIR/tagsift with args, its working directory dir.
RunResult runTagsift(const ScratchDir& dir, const std::vector<std::string>& args,
                     const RunOptions& options = {});
