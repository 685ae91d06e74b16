// The environment; the host supplies the command processor DOS always had.
#include "platform/env.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"

const char* hostGetEnv(const char* name) { return name ? getenv(name) : nullptr; }

const char* hostComspec() {
  static char path[PATH_MAX];
  const char* value = getenv("COMSPEC");
  if (value && *value) return value;
  snprintf(path, sizeof path, "%stbcmd", hostProgramDir());
  return path;
}
