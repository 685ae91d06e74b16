// mime.types look-ups, a file at a time.
#include "tabiro/config/mime_types_file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/textstream.h"

namespace {

const char kBlanks[] = " \t\r\n";

// An unopenable file and one without ext both give -1, so the caller goes on to the next file
// either way.
int typeInFile(const char* path, const char* ext, char* out, size_t size) {
  TextStream* in = textOpen(path, "r");
  if (!in) return -1;
  int rc = -1;
  size_t n;
  // The free stands in the loop's step, which runs before rc is tested again, so the matching line
  // is released too; out holds its own copy by then.
  for (char* line; rc != 0 && (line = textReadLine(in, &n)) != nullptr; hostFree(line))
    if (readMimeTypesLine(line, ext, out, size)) rc = 0;
  textClose(in);
  return rc;
}

}  // namespace

bool readMimeTypesLine(const char* line, const char* ext, char* out, size_t size) {
  const char* p = line + strspn(line, kBlanks);
  if (*p == '#' || !*p || !*ext) return false;
  size_t typeLength = strcspn(p, kBlanks);
  // A type of size bytes or more leaves no room for the closing NUL; the line is passed over, and
  // a later one may still answer.
  if (!memchr(p, '/', typeLength) || typeLength >= size) return false;
  size_t extLength = strlen(ext);
  for (const char* q = p + typeLength;;) {
    q += strspn(q, kBlanks);
    if (!*q || *q == '#') return false;
    size_t n = strcspn(q, kBlanks);
    // Comparing lengths first keeps "htm" from matching the start of "html".
    if (n == extLength && strncasecmp(q, ext, n) == 0) {
      memcpy(out, p, typeLength);
      out[typeLength] = '\0';
      return true;
    }
    q += n;
  }
}

int systemTypeForExtension(const char* ext, char* out, size_t size) {
  char path[kHostPathField];
  if (const char* list = hostGetEnv("TABIRO_MIME_TYPES")) {
    // The step skips the name and its ":", if there is one: in "a:b" p moves by 2, then by 1 onto
    // the NUL.
    for (const char* p = list; *p; p += strcspn(p, ":") + (p[strcspn(p, ":")] == ':')) {
      size_t n = strcspn(p, ":");
      if (n == 0 || n >= sizeof path) continue;
      memcpy(path, p, n);
      path[n] = '\0';
      if (typeInFile(path, ext, out, size) == 0) return 0;
    }
    return -1;
  }
  const char* home = hostGetEnv("HOME");
  int n = home && *home ? snprintf(path, sizeof path, "%s/.mime.types", home) : -1;
  if (n > 0 && size_t(n) < sizeof path && typeInFile(path, ext, out, size) == 0) return 0;
  return typeInFile("/etc/mime.types", ext, out, size);
}
