// URL origins, the host shown for them, and the Referer policy.
#include "common/url_origin.h"

#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "common/url_forms.h"
#include "platform/bounded.h"

namespace {

constexpr unsigned kPortMax = 65535;

struct DefaultPort {
  const char* scheme;
  unsigned port;
};

constexpr DefaultPort kDefaultPorts[] = {{"http", 80}, {"https", 443}, {"ftp", 21}};

unsigned defaultPort(const char* scheme) {
  for (const DefaultPort& d : kDefaultPorts)
    if (strcmp(d.scheme, scheme) == 0) return d.port;
  return 0;
}

// Copies n bytes of text in lower case; false when they do not fit.
bool copyLower(char* out, size_t size, const char* text, size_t n) {
  if (n >= size) return false;
  for (size_t i = 0; i < n; ++i) out[i] = asciiLower(text[i]);
  out[n] = '\0';
  return true;
}

// Where the authority after "scheme://" starts, or null when url has none.
const char* authorityOf(const char* url, size_t* schemeLength) {
  *schemeLength = urlSchemeLength(url);
  if (*schemeLength == 0 || strncmp(url + *schemeLength, "://", 3) != 0) return nullptr;
  return url + *schemeLength + 3;
}

size_t authorityLength(const char* authority) { return strcspn(authority, "/?#"); }

// The host and port part of an authority: what follows its last "@".
const char* afterUserInfo(const char* authority, size_t length) {
  const char* hostStart = authority;
  for (const char* p = authority; p < authority + length; ++p)
    if (*p == '@') hostStart = p + 1;
  return hostStart;
}

// The port text [p, end): digits only, 1 to 65535; empty is the default.
bool parsePort(const char* p, const char* end, unsigned* port) {
  if (p == end) return true;
  unsigned long v = 0;
  for (; p < end; ++p) {
    if (!isAsciiDigit(static_cast<unsigned char>(*p))) return false;
    v = v * 10 + unsigned(*p - '0');
    if (v > kPortMax) return false;
  }
  if (v == 0) return false;
  *port = unsigned(v);
  return true;
}

bool takeHostAndPort(const char* start, const char* end, UrlOrigin* out) {
  const char* hostEnd;
  if (*start == '[') {
    const char* close = static_cast<const char*>(memchr(start, ']', size_t(end - start)));
    if (!close) return false;
    hostEnd = close + 1;
  } else {
    const char* colon = static_cast<const char*>(memchr(start, ':', size_t(end - start)));
    hostEnd = colon ? colon : end;
  }
  if (hostEnd == start || !copyLower(out->host, sizeof out->host, start, size_t(hostEnd - start)))
    return false;
  unsigned written = 0;
  if (hostEnd < end && *hostEnd != ':') return false;
  if (hostEnd < end && !parsePort(hostEnd + 1, end, &written)) return false;
  out->port = written ? written : defaultPort(out->scheme);
  out->portWritten = written && written != defaultPort(out->scheme);
  return true;
}

// "host[:port]" of an origin into out at its end; false when it does not fit.
bool appendHost(const UrlOrigin& o, char* out, size_t size) {
  size_t used = strlen(out);
  int n = o.portWritten ? snprintf(out + used, size - used, "%s:%u", o.host, o.port)
                        : snprintf(out + used, size - used, "%s", o.host);
  return n >= 0 && size_t(n) < size - used;
}

bool sameOrigin(const UrlOrigin& a, const UrlOrigin& b) {
  return strcmp(a.scheme, b.scheme) == 0 && strcmp(a.host, b.host) == 0 && a.port == b.port;
}

// url without its user-info part and its fragment; false when it does not fit.
bool withoutCredentials(const char* url, char* out, size_t size) {
  size_t schemeLength = 0;
  const char* authority = authorityOf(url, &schemeLength);
  if (!authority) return false;
  const char* host = afterUserInfo(authority, authorityLength(authority));
  size_t head = size_t(authority - url);
  size_t tail = strcspn(host, "#");
  if (head + tail >= size) return false;
  memcpy(out, url, head);
  memcpy(out + head, host, tail);
  out[head + tail] = '\0';
  return true;
}

}  // namespace

bool urlOriginOf(const char* url, UrlOrigin* out) {
  *out = UrlOrigin{};
  size_t schemeLength = 0;
  const char* authority = url ? authorityOf(url, &schemeLength) : nullptr;
  if (!authority || !copyLower(out->scheme, sizeof out->scheme, url, schemeLength)) return false;
  size_t length = authorityLength(authority);
  const char* host = afterUserInfo(authority, length);
  return takeHostAndPort(host, authority + length, out);
}

bool sameUrlOrigin(const char* a, const char* b) {
  UrlOrigin x, y;
  return urlOriginOf(a, &x) && urlOriginOf(b, &y) && sameOrigin(x, y);
}

bool originText(const char* url, char* out, size_t size) {
  UrlOrigin o;
  if (size == 0) return false;
  out[0] = '\0';
  if (!urlOriginOf(url, &o)) return false;
  int n = snprintf(out, size, "%s://", o.scheme);
  bool fits = n >= 0 && size_t(n) < size && appendHost(o, out, size);
  if (!fits) out[0] = '\0';
  return fits;
}

bool shownHost(const char* url, char* out, size_t size) {
  UrlOrigin o;
  if (size == 0) return false;
  out[0] = '\0';
  if (!urlOriginOf(url, &o)) return false;
  // Any byte that is not plain ASCII is spelled %XX, so the host reads the
  // same on every console and a cut at either end splits no character.
  size_t n = 0;
  bool fits = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(o.host); *p && fits; ++p) {
    bool plain = *p > 0x20 && *p < 0x7F;
    fits = n + (plain ? 1 : 3) < size;
    if (fits && plain) out[n++] = char(*p);
    else if (fits) n += percentEscape(*p, out + n);
  }
  out[n < size ? n : size - 1] = '\0';
  if (fits && o.portWritten) {
    int m = snprintf(out + n, size - n, ":%u", o.port);
    fits = m >= 0 && size_t(m) < size - n;
  }
  if (!fits) out[0] = '\0';
  return fits;
}

bool refererFor(const char* referrer, const char* target, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  UrlOrigin from, to;
  if (!urlOriginOf(referrer, &from) || !urlOriginOf(target, &to)) return false;
  // A local page's path is the user's own business.
  if (strcmp(from.scheme, "file") == 0) return false;
  if (strcmp(from.scheme, "https") == 0 && strcmp(to.scheme, "https") != 0) return false;
  bool sent = sameOrigin(from, to) ? withoutCredentials(referrer, out, size)
                                   : originText(referrer, out, size) &&
                                         boundedAppend(out, size, "/") < size;
  if (!sent) out[0] = '\0';
  return sent;
}
