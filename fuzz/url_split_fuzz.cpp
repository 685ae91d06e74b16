// splitUrl on any bytes: every part lies inside the string, the parts are
// in order and tile the string as the rules say, and the string is intact.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/url_split.h"

static void check(bool ok) {
  if (!ok) abort();
}

// A null part must have length 0, while a non-null one may be empty and point at the terminator,
// url + n.
static void checkInside(const char* url, size_t n, const char* p, int length) {
  check(length >= 0);
  if (!p) return check(length == 0);
  check(p >= url && p + length <= url + n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input after the first NUL is dropped, so n equals strlen(url) once the copy is ended.
  size_t n = strnlen(reinterpret_cast<const char*>(data), size);
  char* url = static_cast<char*>(malloc(n + 1));  // exact size: ASan sees over-reads
  memcpy(url, data, n);
  url[n] = '\0';
  UrlParts p;
  check(splitUrl(url, &p) == &p);
  check(memcmp(url, data, n) == 0 && url[n] == '\0');
  checkInside(url, n, p.scheme, p.schemeLength);
  checkInside(url, n, p.authority, p.authorityLength);
  checkInside(url, n, p.path, p.pathLength);
  checkInside(url, n, p.fragment, p.fragmentLength);
  checkInside(url, n, p.fileName, p.fileNameLength);
  // These two are required even when empty, because the pointer arithmetic and memchr calls below
  // use them unconditionally.
  check(p.path && p.fileName);
  check(p.fileName >= p.path && p.fileName + p.fileNameLength <= p.path + p.pathLength);
  const char* pathEnd = p.path + p.pathLength;
  // For "a#b" the path is "a", pathEnd is at offset 1 and the fragment runs from 2 to 3, which is
  // n.
  check(p.fragment ? pathEnd[0] == '#' && p.fragment == pathEnd + 1 && p.fragment + p.fragmentLength == url + n
                   : pathEnd == url + n);
  check(!memchr(p.path, '#', p.pathLength));
  if (p.scheme) check(p.scheme == url && !memchr(url, '/', p.schemeLength) && url[p.schemeLength] == ':');
  if (p.authority) check(p.authority[-1] == '/' && p.authority[-2] == '/' &&
                         p.authority + p.authorityLength == p.path);
  // For "x:y" the path starts at offset 2, just after the colon.
  if (!p.authority) check(p.path == (p.scheme ? url + p.schemeLength + 1 : url));
  // A query stays in the path, which runs to the "#" or the end, but not in the file name.
  check(!memchr(p.fileName, '/', p.fileNameLength) && !memchr(p.fileName, '?', p.fileNameLength));
  free(url);
  return 0;
}
