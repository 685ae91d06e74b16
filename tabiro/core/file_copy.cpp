// copyFile: one "copy" line for the command processor, quoted where a name
// holds a blank, refused where it cannot be said.
#include "tabiro/core/file_copy.h"

#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/process.h"

namespace {

// The command processor splits its line on blanks and takes quotes away:
// a name with a blank goes in quotes, one with a quote cannot be said.
const char* quoteFor(const char* path) { return strpbrk(path, " \t") ? "\"" : ""; }

}  // namespace

int copyFile(const char* source, const char* destination) {
  const char* comspec = hostComspec();
  if (comspec == nullptr || *comspec == '\0') return -1;
  if (strchr(source, '"') || strchr(destination, '"')) return -1;
  char line[kCommandTailMax + 2];
  const char* qs = quoteFor(source);
  const char* qd = quoteFor(destination);
  int length = snprintf(line, sizeof line, "copy %s%s%s %s%s%s", qs, source, qs, qd,
                        destination, qd);
  if (length < 0 || length > kCommandTailMax) return -1;
  char switchC[] = "/c";
  char* argv[] = {const_cast<char*>(comspec), switchC, line, nullptr};
  ChildResult result{};
  if (hostRunChild(comspec, argv, &result) != 0) return -1;
  return hostFileExists(destination) ? 0 : -1;
}
