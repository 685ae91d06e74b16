/*
 * Sorts URLs by scheme prefix and escapes what a request line cannot carry. Both work on the text
 * alone, without a full parse of the URL.
 */
#include "companions/netgrab/url_send.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/bytes.h"

namespace {

struct SchemeRow {
  const char* prefix;
  UrlScheme scheme;
};

const SchemeRow kSchemes[] = {
    {"http:", kSchemeHttp}, {"https:", kSchemeHttps}, {"ftp:", kSchemeFtp}};

bool needsEncoding(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

// Where the path begins: after "scheme://authority", or at the start when
// the URL has no authority.
size_t pathStart(const char* url) {
  const char* sep = strstr(url, "://");
  if (!sep || strcspn(url, ":/?#") != size_t(sep - url)) return 0;
  const char* host = sep + 3;
  return size_t(host - url) + strcspn(host, "/?#");
}

}  // namespace

UrlScheme urlScheme(const char* url) {
  for (const SchemeRow& row : kSchemes)
    if (strncasecmp(url, row.prefix, strlen(row.prefix)) == 0) return row.scheme;
  return kSchemeOther;
}

bool schemeAllowed(const char* url, bool viaProxy) {
  switch (urlScheme(url)) {
    case kSchemeHttp:
    case kSchemeHttps: return true;
    case kSchemeFtp: return viaProxy;
    // No default case, so the compiler can warn when a new scheme is left out.
    case kSchemeOther: return false;
  }
  return false;
}

char* encodeUrlForSending(const char* url) {
  size_t start = pathStart(url), extra = 0;
  // An escaped byte grows from one to three: "/a b" becomes "/a%20b", two bytes longer. This count
  // must use the same test as the copying loop below.
  for (const char* p = url + start; *p; ++p)
    if (needsEncoding(*p)) extra += 2;
  char* out = static_cast<char*>(malloc(strlen(url) + extra + 1));
  if (!out) return nullptr;
  memcpy(out, url, start);
  char* o = out + start;
  for (const char* p = url + start; *p; ++p) {
    unsigned char c = *p;
    if (!needsEncoding(c)) {
      *o++ = char(c);
      continue;
    }
    o += percentEscape(c, o);
  }
  *o = '\0';
  return out;
}
