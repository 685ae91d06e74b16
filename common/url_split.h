// URL splitting: where the scheme, authority, path, fragment and last path
// segment lie inside the caller's string. Nothing is copied, decoded or
// checked; the string is never written.
#pragma once

// Each pointer points into the split string. An absent part has a null
// pointer and length 0; path and fileName are never null. Lengths are
// plain ints: links from the web can be far longer than 32 KB.
struct UrlParts {
  const char* scheme;
  int schemeLength;
  const char* authority;
  int authorityLength;
  const char* path;
  int pathLength;
  const char* fragment;
  int fragmentLength;
  const char* fileName;
  int fileNameLength;
};

// Splits the NUL-terminated url into *parts and returns parts. Never fails.
UrlParts* splitUrl(const char* url, UrlParts* parts);
