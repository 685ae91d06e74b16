// URL splitting: where the scheme, authority, path, fragment and last path
// segment lie inside the caller's string. Nothing is copied, decoded or
// checked; the string is never written.
#pragma once

// Each pointer points into the split string. An absent part has a null
// pointer and length 0; path and fileName are never null. Lengths are
// plain ints: links from the web can be far longer than 32 KB.
struct UrlParts {
  char* scheme;
  int schemeLength;
  char* authority;
  int authorityLength;
  char* path;
  int pathLength;
  char* fragment;
  int fragmentLength;
  char* fileName;
  int fileNameLength;
};

// Splits the NUL-terminated url into *parts and returns parts. Never fails.
UrlParts* splitUrl(char* url, UrlParts* parts);
