// URL forms: user text to URL, fragments, percent-decoding, readable URLs.
#include "common/url_forms.h"

#include <cstdint>
#include <cstring>

#include "common/bytes.h"
#include "common/visible_text.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/text_code.h"
#include "platform/utf8.h"

namespace {

// The bytes a URL cannot carry as they are; in a path also the bytes that
// would start a query or a fragment, and the escape character itself.
bool needsEscape(unsigned char c, bool inPath) {
  if (c <= 0x20 || c >= 0x7F) return true;
  return inPath && (c == '%' || c == '#' || c == '?');
}

void putText(TextBuilder* b, const char* text, bool inPath) {
  for (const char* p = text; *p; ++p) {
    unsigned char c = uint8_t(*p);
    if (needsEscape(c, inPath))
      builderPutEscape(b, c);
    else
      builderPutByte(b, *p);
  }
}

// The file: URL of an existing path, "/" after a directory so that its
// entries resolve inside it; null when the path is no entry.
char* fileUrlOf(const char* path, const char* fragment) {
  char real[kHostPathField];
  if (hostRealPath(path, real, sizeof real) != 0) return nullptr;
  TextBuilder b;
  builderReserve(&b, strlen(real) + 16);
  builderPutText(&b, "file://");
  putText(&b, real, true);
  if (hostIsDirectory(real) && real[strlen(real) - 1] != '/') builderPutByte(&b, '/');
  if (fragment) putText(&b, fragment, false);
  return builderTake(&b);
}

// A local path, perhaps with a fragment after it ("page.html#s2").
char* localUrlOf(const char* text) {
  if (char* url = fileUrlOf(text, nullptr)) return url;
  const char* hash = strchr(text, '#');
  if (hash == nullptr || hash == text) return nullptr;
  char* path = hostStrndup(text, size_t(hash - text));
  char* url = path ? fileUrlOf(path, hash) : nullptr;
  hostFree(path);
  return url;
}

// A text that can only be a path: "/x", "./x", "../x", "." or "..". A
// host never starts so, so a missing one is a missing file, not a host.
bool spelledAsPath(const char* text) {
  if (text[0] == '/') return true;
  size_t dots = text[0] == '.' ? (text[1] == '.' ? 2 : 1) : 0;
  return dots > 0 && (text[dots] == '\0' || text[dots] == '/');
}

// The file: URL of a path that is not there: its deepest existing
// directory made absolute, the rest as written, so the file read fails as
// a missing file does.
char* missingFileUrlOf(const char* text) {
  char real[kHostPathField];
  size_t cut = strlen(text);
  for (;;) {
    while (cut > 0 && text[cut - 1] != '/') --cut;
    if (cut == 0) {
      if (hostRealPath(".", real, sizeof real) != 0) return nullptr;
      break;
    }
    char* prefix = hostStrndup(text, cut);
    int rc = prefix ? hostRealPath(prefix, real, sizeof real) : -1;
    hostFree(prefix);
    if (rc == 0) break;
    --cut;
  }
  TextBuilder b;
  builderReserve(&b, strlen(real) + strlen(text) + 16);
  builderPutText(&b, "file://");
  putText(&b, real, true);
  if (real[strlen(real) - 1] != '/') builderPutByte(&b, '/');
  const char* rest = text + cut;
  while (*rest == '/') ++rest;
  const char* hash = strchr(rest, '#');
  size_t pathLength = hash ? size_t(hash - rest) : strlen(rest);
  char* path = hostStrndup(rest, pathLength);
  if (path) putText(&b, path, true);
  hostFree(path);
  if (hash) putText(&b, hash, false);
  return builderTake(&b);
}

void putUtf8(TextBuilder* b, uint32_t cp) {
  char out[4];
  builderPut(b, out, size_t(utf8Encode(cp, out)));
}

// The host's text (Shift_JIS or UTF-8) to UTF-8; a byte that is no
// character of the code stays as it is.
char* utf8FromHost(const char* text) {
  size_t length = strlen(text);
  TextBuilder b;
  builderReserve(&b, length * 3 / 2 + 1);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < length;) {
    uint32_t cp;
    size_t n = textDecodeChar(hostTextCode(), s + i, length - i, &cp);
    if (cp == kTextNoChar)
      builderPutByte(&b, text[i]);
    else
      putUtf8(&b, cp);
    i += n;
  }
  return builderTake(&b);
}

// One UTF-8 character read from raw bytes and escapes alike.
struct Utf8Read {
  uint32_t cp;
  size_t taken;  // bytes of the URL text it took; 0 when none was read
};

// The byte at p (raw or escaped) and the text it takes.
int byteAt(const char* p, size_t* taken) {
  int e = percentEscapedByte(p);
  *taken = e >= 0 ? 3 : 1;
  return e >= 0 ? e : uint8_t(*p);
}

Utf8Read readUtf8Char(const char* p) {
  size_t t;
  int lead = byteAt(p, &t);
  int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (lead < 0x80 || more < 0) return {0, 0};
  uint32_t cp = uint32_t(lead) & (0x3F >> more);
  size_t at = t;
  for (int i = 0; i < more; ++i) {
    if (p[at] == '\0') return {0, 0};
    int next = byteAt(p + at, &t);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = cp << 6 | uint32_t(next & 0x3F);
    at += t;
  }
  bool shortest = (more == 1 && cp >= 0x80) || (more == 2 && cp >= 0x800) || (more == 3 && cp >= 0x10000);
  if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, at};
}

}  // namespace

size_t urlSchemeLength(const char* text) {
  if (!text || !isAsciiLetter(uint8_t(text[0]))) return 0;
  size_t i = 1;
  while (isAsciiLetter(uint8_t(text[i])) || isAsciiDigit(uint8_t(text[i])) || text[i] == '+' ||
         text[i] == '-' || text[i] == '.')
    ++i;
  if (text[i] != ':' || isAsciiDigit(uint8_t(text[i + 1]))) return 0;
  return i;
}

bool hasUrlScheme(const char* text, const char* scheme) {
  size_t n = strlen(scheme);
  if (urlSchemeLength(text) != n) return false;
  return sameAsciiCase(text, scheme, n);
}

char* startUrlFrom(const char* text) {
  if (!text) return nullptr;
  if (urlSchemeLength(text) == 0 && *text) {
    if (char* local = localUrlOf(text)) return local;
    if (spelledAsPath(text)) return missingFileUrlOf(text);
  }
  TextBuilder b;
  builderReserve(&b, strlen(text) + 8);
  if (urlSchemeLength(text) == 0) builderPutText(&b, "http://");
  putText(&b, text, false);
  return builderTake(&b);
}

bool namesLocalEntry(const char* text) {
  if (!text || !*text || urlSchemeLength(text) != 0) return false;
  if (hostFileExists(text)) return true;
  const char* hash = strchr(text, '#');
  if (hash == nullptr || hash == text) return false;
  char* path = hostStrndup(text, size_t(hash - text));
  bool exists = path && hostFileExists(path);
  hostFree(path);
  return exists;
}

char* typedUrlFrom(const char* typed) {
  char* utf8 = typed ? utf8FromHost(typed) : nullptr;
  char* url = utf8 ? startUrlFrom(utf8) : nullptr;
  hostFree(utf8);
  return url;
}

const char* urlFragment(const char* url) { return url ? strchr(url, '#') : nullptr; }

char* urlWithoutFragment(const char* url) {
  const char* hash = urlFragment(url);
  return hash ? hostStrndup(url, size_t(hash - url)) : hostStrdup(url);
}

size_t percentDecode(const char* text, size_t length, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    int e = i + 2 < length ? percentEscapedByte(text + i) : -1;
    if (e >= 0) {
      out[n++] = char(e);
      i += 3;
    } else {
      out[n++] = text[i++];
    }
  }
  return n;
}

bool sameDecoded(const char* a, size_t aLength, const char* b, size_t bLength) {
  char* da = static_cast<char*>(hostAlloc(aLength + 1));
  char* db = static_cast<char*>(hostAlloc(bLength + 1));
  bool same = false;
  if (da && db) {
    size_t na = percentDecode(a, aLength, da), nb = percentDecode(b, bLength, db);
    same = na == nb && memcmp(da, db, na) == 0;
  }
  hostFree(da);
  hostFree(db);
  return same;
}

void readableUrl(const char* url, char* out, size_t size) {
  if (size == 0) return;
  size_t n = 0;
  for (const char* p = url ? url : ""; *p;) {
    Utf8Read r = readUtf8Char(p);
    uint8_t coded[kTextCharMax];
    size_t length = r.taken ? textEncodeChar(hostTextCode(), r.cp, coded) : 0;
    char one[] = {*p, '\0'}, shown[4];
    const char* bytes = length ? reinterpret_cast<const char*>(coded) : shown;
    size_t count = length ? length : visibleText(one, shown, sizeof shown);
    if (n + count >= size) break;
    memcpy(out + n, bytes, count);
    n += count;
    p += length ? r.taken : 1;
  }
  out[n] = '\0';
}
