// The link list: the page's base URL, the rules that make a link absolute
// against it, and the form of one line ("scheme rest\r\n", the scheme's
// colon written as a space so the browser can split the line).
#pragma once
#include <cstddef>

#include "tagsift/output_buffer.h"

// Each part points into the base URL string (or at a built-in text).
struct BaseUrl {
  const char* text;  // the base URL as cut after the last slash of its path
  const char* scheme;
  size_t schemeLength;
  const char* authority;
  size_t authorityLength;
  const char* directory;  // up to and including its last slash
  size_t directoryLength;
};

// The built-in base: "" / "http" / "host" / "/".
void initBaseUrl(BaseUrl* base);
// Takes the parts of url. url is cut in place after the last slash of its
// path and must outlive the base.
void setBaseUrl(BaseUrl* base, char* url);
// Length of directory after dropping levels trailing segments; never
// climbs above the first slash.
size_t parentPathLength(const char* directory, size_t length, int levels);
// Resolves one link value (not NUL-terminated) and appends its line.
void writeLinkLine(const BaseUrl* base, OutputBuffer* out, const char* value,
                   size_t length);
