// The link list: the page's base URL, the rules that make a link absolute
// against it, and the form of one line ("scheme rest\r\n", the scheme's
// colon written as a space so the browser can split the line). A link is
// read as a browser reads an attribute value: character references
// decoded, white space trimmed, tab, CR and LF dropped, and any other
// control byte percent-encoded so that no line can hide where it goes.
// Its fragment never reaches the line; it can go to a list of its own.
#pragma once
#include <cstddef>

#include "tagsift/output_buffer.h"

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

// Where one link's lines go. fragments null: the fragments are not kept.
struct LinkOutputs {
  OutputBuffer* links;
  OutputBuffer* fragments;
};

// The built-in base: "" / "http" / "host" / "/".
void initBaseUrl(BaseUrl* base);
// Takes the parts of url, which is not changed and must outlive the base.
void setBaseUrl(BaseUrl* base, const char* url);
// Length of directory after dropping levels trailing segments; never
// climbs above the first slash.
size_t parentPathLength(const char* directory, size_t length, int levels);
// Resolves one link value (not NUL-terminated) and appends its line, and
// its fragment's line when fragments are kept.
void writeLinkLine(const BaseUrl* base, const LinkOutputs& out, const char* value,
                   size_t length);
// The same for the URL of a refresh's content ("5; url=next.html"). A
// refresh that names no URL, or is not one, writes nothing and gives false.
bool writeRefreshLine(const BaseUrl* base, const LinkOutputs& out, const char* content,
                      size_t length);
// The absolute URL of a link as a NUL-terminated "scheme:rest" in a new
// block (the caller frees it), or null without memory.
char* resolveLink(const BaseUrl* base, const char* value, size_t length);
