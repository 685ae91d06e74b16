// The no-proxy list netgrab hands libcurl in place of its own reading.
#include "companions/netgrab/proxy_bypass.h"

#include <cstdlib>
#include <cstring>

namespace {

// The text with its leading and trailing blanks left out, as a span.
void trimmed(const char* text, const char** start, size_t* length) {
  const char* p = text + strspn(text, " \t");
  size_t n = strlen(p);
  while (n && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
  *start = p;
  *length = n;
}

char* copyOf(const char* text, size_t n) {
  char* out = static_cast<char*>(malloc(n + 1));
  if (!out) return nullptr;
  memcpy(out, text, n);
  out[n] = '\0';
  return out;
}

}  // namespace

char* directHostList(const char* fromEnvironment, bool loopbackViaProxy) {
  const char* list = "";
  size_t n = 0;
  if (fromEnvironment) trimmed(fromEnvironment, &list, &n);
  if ((n == 1 && *list == '*') || loopbackViaProxy) return copyOf(list, n);
  size_t loopback = strlen(kLoopbackHosts);
  char* out = static_cast<char*>(malloc(n + 1 + loopback + 1));
  if (!out) return nullptr;
  memcpy(out, list, n);
  char* p = out + n;
  if (n) *p++ = ',';
  memcpy(p, kLoopbackHosts, loopback + 1);
  return out;
}

const char* environmentNoProxy() {
  const char* lower = getenv("no_proxy");
  return lower ? lower : getenv("NO_PROXY");
}
