// URL splitting. The split cuts the string at the first '#' only in its
// reckoning: every scan is bounded by that cut, so the caller's string is
// never written (and stays intact even for a reader on another thread).
#include "common/url_split.h"

#include <cstring>

static const char* findIn(const char* from, const char* end, char c) {
  return static_cast<const char*>(memchr(from, c, size_t(end - from)));
}

// The scheme: a colon before the first slash (or with no slash) ends a scheme.
static const char* takeScheme(const char* url, const char* end, UrlParts* parts) {
  const char* colon = findIn(url, end, ':');
  const char* slash = findIn(url, end, '/');
  if (!colon || (slash && slash < colon)) return url;
  parts->scheme = url;
  parts->schemeLength = int(colon - url);
  return colon + 1;
}

// The authority: "//" starts one that runs to the next slash or the end.
static const char* takeAuthority(const char* cursor, const char* end, UrlParts* parts) {
  if (end - cursor < 2 || cursor[0] != '/' || cursor[1] != '/') return cursor;
  const char* start = cursor + 2;
  const char* slash = findIn(start, end, '/');
  const char* stop = slash ? slash : end;
  parts->authority = start;
  parts->authorityLength = int(stop - start);
  return stop;
}

// The file name: the last segment of the path before its first '?'.
static void takeFileName(UrlParts* parts) {
  const char* path = parts->path;
  const char* end = path + parts->pathLength;
  const char* query = findIn(path, end, '?');
  if (query) end = query;
  const char* name = path;
  for (const char* p = path; p < end; ++p)
    if (*p == '/') name = p + 1;
  parts->fileName = name;
  parts->fileNameLength = int(end - name);
}

UrlParts* splitUrl(const char* url, UrlParts* parts) {
  memset(parts, 0, sizeof *parts);
  const char* end = url + strlen(url);
  const char* hash = findIn(url, end, '#');
  if (hash) {
    parts->fragment = hash + 1;
    parts->fragmentLength = int(end - hash - 1);
    end = hash;
  }
  const char* cursor = takeScheme(url, end, parts);
  cursor = takeAuthority(cursor, end, parts);
  parts->path = cursor;
  parts->pathLength = int(end - cursor);
  takeFileName(parts);
  return parts;
}
