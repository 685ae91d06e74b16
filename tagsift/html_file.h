// Loading the page to scan: the whole file in one block, followed by the
// end mark 0x1A. A file larger than the host's memory bound is cut so that
// it fits with its end mark.
#pragma once
#include <cstddef>

struct LoadedPage {
  char* text;     // length bytes, then the end mark; writable
  size_t length;
  bool mapped;    // a view of the file rather than a block of its bytes
};

// 0, or -1 when the file cannot be opened or read or no memory is left.
int loadHtmlFile(const char* path, LoadedPage* page);
void releaseHtmlFile(LoadedPage* page);
