// Link list lines and the resolution of relative links. Only the first 63
// bytes of a link are taken apart; everything written comes from the link
// itself, so a long link is written whole.
#include "tagsift/link_list.h"

#include <cstring>

#include "common/url_split.h"

namespace {

constexpr size_t kExaminedBytes = 63;

void writeBytes(OutputBuffer* out, const char* from, size_t count) {
  outputAppend(out, from, count);
}

// Leading "../" (one level each) and "./" pieces; returns the bytes taken.
size_t stripDotPieces(const char* value, size_t usable, int* levels) {
  size_t at = 0;
  for (;;) {
    size_t left = usable - at;
    if (left >= 3 && memcmp(value + at, "../", 3) == 0) {
      at += 3;
      ++*levels;
    } else if (left >= 2 && memcmp(value + at, "./", 2) == 0) {
      at += 2;
    } else {
      return at;
    }
  }
}

void writeRelative(const BaseUrl* base, OutputBuffer* out, const UrlParts& parts,
                   const char* value, size_t usable) {
  writeBytes(out, "//", 2);
  writeBytes(out, base->authority, base->authorityLength);
  if (parts.pathLength > 0 && parts.path[0] == '/') {
    writeBytes(out, value, usable);
    return;
  }
  int levels = 0;
  size_t stripped = stripDotPieces(value, usable, &levels);
  size_t keep = parentPathLength(base->directory, base->directoryLength, levels);
  writeBytes(out, base->directory, keep);
  writeBytes(out, value + stripped, usable - stripped);
}

}  // namespace

void initBaseUrl(BaseUrl* base) {
  *base = BaseUrl{"", "http", 4, "host", 4, "/", 1};
}

void setBaseUrl(BaseUrl* base, char* url) {
  UrlParts parts;
  splitUrl(url, &parts);
  base->text = url;
  if (parts.schemeLength > 0) {
    base->scheme = parts.scheme;
    base->schemeLength = size_t(parts.schemeLength);
  }
  base->authority = parts.authority ? parts.authority : "";
  base->authorityLength = size_t(parts.authorityLength);
  if (parts.pathLength <= 0) return;
  // The directory runs to the end of the string, query and fragment
  // included; a path without any slash leaves the built-in "/".
  const char* last = strrchr(parts.path, '/');
  if (!last) return;
  char* slash = url + (last - url);  // the base is cut in its own string
  slash[1] = '\0';
  base->directory = parts.path;
  base->directoryLength = size_t(slash + 1 - parts.path);
}

size_t parentPathLength(const char* directory, size_t length, int levels) {
  if (length == 0) return 0;
  size_t end = length - 1;
  for (int i = 0; i < levels; ++i) {
    size_t at = end;
    while (at > 0 && directory[at - 1] != '/') --at;
    if (at == 0) break;
    end = at - 1;
  }
  return end + 1;
}

void writeLinkLine(const BaseUrl* base, OutputBuffer* out, const char* value,
                   size_t length) {
  char copy[kExaminedBytes + 1];
  size_t examined = length < kExaminedBytes ? length : kExaminedBytes;
  memcpy(copy, value, examined);
  copy[examined] = '\0';
  UrlParts parts;
  splitUrl(copy, &parts);
  size_t usable = length;
  if (parts.fragment) usable -= size_t(parts.fragmentLength) + 1;
  if (parts.schemeLength > 0) {
    size_t scheme = size_t(parts.schemeLength);
    writeBytes(out, value, scheme);
    writeBytes(out, " ", 1);
    writeBytes(out, value + scheme + 1, usable - scheme - 1);
  } else {
    writeBytes(out, base->scheme, base->schemeLength);
    writeBytes(out, " ", 1);
    if (parts.authorityLength > 0)
      writeBytes(out, value, usable);
    else
      writeRelative(base, out, parts, value, usable);
  }
  writeBytes(out, "\r\n", 2);
}
