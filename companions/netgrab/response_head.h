// The response as netgrab reports it: the status line and header lines of
// the last response (redirects and interim answers replace what came
// before), written to the Response-Header file in text mode.
#pragma once
#include <cstddef>

struct ResponseHead {
  char* text = nullptr;  // lines, each ended by "\n"; the status line first
  size_t length = 0;
  size_t capacity = 0;
  bool noMemory = false;
};

// Takes one raw header line as the transfer delivers it (with its CR LF).
// A status line starts the head afresh; the empty line is dropped; control
// bytes become blanks, since a 0x1A would end the text file early.
void headAddLine(ResponseHead* head, const char* data, size_t count);
void headClear(ResponseHead* head);
void headFree(ResponseHead* head);

// The value of the first header named name (any case), copied into out;
// false when there is none.
bool headFind(const ResponseHead* head, const char* name, char* out,
              size_t size);

// Writes the status line (statusFallback when none came), "X-Real-URI: "
// with finalUrl, "X-Real-Method: " with finalMethod unless it is null,
// the first Content-Type, the other headers in their order and the
// Set-Cookie headers last. The server's own X-Real-URI, X-Real-Method and
// Transfer-Encoding are left out, and Content-Encoding and Content-Length
// too when a Content-Encoding was decoded. 0, or -1 when the file could
// not be written.
int writeResponseHeader(const char* path, const ResponseHead* head, const char* finalUrl,
                        const char* finalMethod, const char* statusFallback);
