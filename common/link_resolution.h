// Link resolution, as the link extractor makes its list and moji its form
// actions: the page's base URL and the rules that make a link absolute
// against it. A link is read as a browser reads an attribute value:
// character references decoded, white space trimmed, tab, CR and LF
// dropped, and any other control byte percent-encoded so that no link can
// hide where it goes. A resolved link is written in the link list's form,
// "scheme rest" (the scheme's colon a space); its fragment apart.
#pragma once
#include <cstddef>

#include "common/output_buffer.h"

// Each part points into the base URL string (or at a built-in text).
struct BaseUrl {
  const char* text;    // the base URL as given, whole
  size_t shownLength;  // text cut after the last slash, as the progress line shows it
  const char* scheme;
  size_t schemeLength;
  const char* authority;
  size_t authorityLength;
  const char* directory;  // the path up to and including its last slash
  size_t directoryLength;
  const char* path;  // the page itself: the path without query or fragment
  size_t pathLength;
  const char* query;  // from its '?' on, without the fragment; length 0 when none
  size_t queryLength;
};

// The built-in base: "" / "http" / "host" / "/".
void initBaseUrl(BaseUrl* base);
// Takes the parts of url, which is not changed and must outlive the base.
void setBaseUrl(BaseUrl* base, const char* url);
// Length of directory after dropping levels trailing segments; never
// climbs above the first slash.
size_t parentPathLength(const char* directory, size_t length, int levels);
// Appends the resolved link value (not NUL-terminated) to link and, when
// fragment is not null, its fragment (without the '#') to fragment.
void appendResolvedLink(const BaseUrl* base, OutputBuffer* link, OutputBuffer* fragment,
                        const char* value, size_t length);
// The same for the URL of a refresh's content ("5; url=next.html"). A
// refresh that names no URL, or is not one, appends nothing and gives
// false.
bool appendResolvedRefresh(const BaseUrl* base, OutputBuffer* link, OutputBuffer* fragment,
                           const char* content, size_t length);
// The absolute URL of a link as a NUL-terminated "scheme:rest" in a new
// block (the caller frees it), or null without memory.
char* resolveLink(const BaseUrl* base, const char* value, size_t length);
