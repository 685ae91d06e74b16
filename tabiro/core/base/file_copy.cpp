// copyFile: one "copy" line for the command processor, quoted where a name
// holds a blank, refused where it cannot be said.
#include "tabiro/core/base/file_copy.h"

#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

// The command processor splits its line on blanks and takes quotes away:
// a name with a blank goes in quotes, one with a quote cannot be said.
const char* quoteFor(const char* path) { return strpbrk(path, " \t") ? "\"" : ""; }

}  // namespace

int copyFile(const char* source, const char* destination) {
  const char* comspec = hostComspec();
  if (comspec == nullptr || *comspec == '\0') return kCopyNotRun;
  if (strchr(source, '"') || strchr(destination, '"')) return kCopyNotRun;
  // The command processor takes its arguments directly, so the line is
  // as long as the two names make it: a local file may have any host path.
  size_t size = strlen(source) + strlen(destination) + sizeof "copy \"\" \"\"";
  char* line = static_cast<char*>(hostAlloc(size));
  if (line == nullptr) return kCopyNotRun;
  bool existed = hostFileExists(destination);
  const char* qs = quoteFor(source);
  const char* qd = quoteFor(destination);
  snprintf(line, size, "copy %s%s%s %s%s%s", qs, source, qs, qd, destination, qd);
  char switchC[] = "/c";
  char* argv[] = {const_cast<char*>(comspec), switchC, line, nullptr};
  ChildResult result{};
  int ran = hostRunChild(comspec, argv, &result);
  hostFree(line);
  if (ran != 0) return kCopyNotRun;
  if (result.termination == kChildNormal && result.status == 0) return kCopyDone;
  if (!existed) hostDelete(destination);
  return result.termination == kChildInterrupted ? kCopyInterrupted : kCopyFailed;
}
