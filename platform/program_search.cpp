// The program search: executable regular files only, PATH entries only
// when absolute.
#include "platform/program_search.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bounded.h"

namespace {

bool isExecutableFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// dir (ending in "/" or not) + name, when it is an executable file.
bool tryPlace(const char* dir, size_t dirLen, const char* name, char* out, size_t size) {
  char candidate[PATH_MAX];
  bool slash = dirLen && dir[dirLen - 1] == '/';
  size_t need = dirLen + (slash ? 0 : 1) + strlen(name) + 1;
  if (need > sizeof candidate) return false;
  snprintf(candidate, sizeof candidate, "%.*s%s%s", int(dirLen), dir, slash ? "" : "/", name);
  return isExecutableFile(candidate) && boundedCopy(out, size, candidate) < size;
}

// The name as given, then in lower case (when that differs).
bool tryBothCases(const char* dir, size_t dirLen, const char* name, const char* lower,
                  char* out, size_t size) {
  if (tryPlace(dir, dirLen, name, out, size)) return true;
  return strcmp(name, lower) != 0 && tryPlace(dir, dirLen, lower, out, size);
}

// Only absolute PATH entries: an empty or relative one would mean the
// current directory, where anybody may have planted a program.
bool searchPath(const char* pathList, const char* name, const char* lower, char* out,
                size_t size) {
  for (const char* p = pathList; p && *p;) {
    const char* colon = strchr(p, ':');
    size_t len = colon ? size_t(colon - p) : strlen(p);
    if (len && p[0] == '/' && tryBothCases(p, len, name, lower, out, size)) return true;
    p += len + (colon ? 1 : 0);
  }
  return false;
}

}  // namespace

int findProgramIn(const char* name, const char* programDir, const char* pathList, char* out,
                  size_t size) {
  if (!name || !*name) return -1;
  if (strchr(name, '/')) return isExecutableFile(name) && boundedCopy(out, size, name) < size ? 0 : -1;
  char lower[NAME_MAX + 1];
  if (boundedCopy(lower, sizeof lower, name) >= sizeof lower) return -1;
  for (char* c = lower; *c; ++c) *c = char(tolower((unsigned char)*c));
  if (programDir && *programDir &&
      tryBothCases(programDir, strlen(programDir), name, lower, out, size))
    return 0;
  return searchPath(pathList, name, lower, out, size) ? 0 : -1;
}
