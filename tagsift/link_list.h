// The link list: one line per link ("scheme rest\r\n", the scheme's colon
// written as a space so the browser can split the line), resolved against
// the page's base (common/link_resolution.h). Its fragment never reaches
// the line; it can go to a list of its own, a line per link.
#pragma once
#include <cstddef>

#include "common/link_resolution.h"
#include "common/output_buffer.h"

// Where one link's lines go. fragments null: the fragments are not kept.
struct LinkOutputs {
  OutputBuffer* links;
  OutputBuffer* fragments;
};

// Resolves one link value (not NUL-terminated) and appends its line, and
// its fragment's line when fragments are kept.
void writeLinkLine(const BaseUrl* base, const LinkOutputs& out, const char* value,
                   size_t length);
// The same for the URL of a refresh's content ("5; url=next.html"). A
// refresh that names no URL, or is not one, writes nothing and gives false.
bool writeRefreshLine(const BaseUrl* base, const LinkOutputs& out, const char* content,
                      size_t length);
