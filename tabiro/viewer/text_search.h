// Finding a typed text in the text block: ASCII letters match in either
// case, a double-byte character only whole (a match never starts on its
// second byte). Scans skip ahead by the pattern's length, so a search that
// finds nothing reads a fraction of the block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kSearchField

struct SearchPattern {
  unsigned char bytes[kSearchField];  // letters lowered where they fold
  bool fold[kSearchField];            // a one-byte letter: compared in either case
  size_t length;
  size_t shift[256];  // how far the window moves for the byte under its last position
};

// 0, or -1 for an empty or over-long text.
int compilePattern(const char* text, SearchPattern* p);

// The text to search: begin is the start of a character (the text start,
// or the byte after an LF), end one past the last byte.
struct SearchSpan {
  const char* begin;
  const char* end;
};

// The first match that starts at or after from and before limit (the
// whole match inside the span); null when none.
const char* findForward(const SearchPattern& p, SearchSpan s, const char* from, const char* limit);
// The last match that starts at or after from and before limit; null when
// none.
const char* findBackward(const SearchPattern& p, SearchSpan s, const char* from, const char* limit);
