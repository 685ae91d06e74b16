// A file's bytes seen in place: a private, writable view of its first
// length bytes, followed by zero bytes, filled at once or page by page. Pages the caller never writes stay
// shared with the file's cache, so a large file costs no copy.
//
// A view's file may shrink under it (the user's own file, edited while it
// is shown): a read past the new end, which would stop the program, finds
// a page of zeros instead, and hostTakeViewFault says it happened.
#pragma once
#include <cstddef>

// The view, or null when the file cannot be mapped (a pipe, a device, a
// file system without mappings): then read it instead.
char* hostMapFile(int handle, size_t length, size_t extra);
void hostUnmapFile(char* view, size_t length, size_t extra);

// The same view filled page by page as it is read, with one writable byte
// before the file's first: a pager that shows a page of a large file reads
// only that page.
char* hostMapFileOnDemand(int handle, size_t length, size_t extra);
void hostUnmapFileOnDemand(char* view, size_t length, size_t extra);

// True once after a view met the end of a file that had shrunk: the pages
// past it read as zeros since. The caller looks at the file's length anew.
bool hostTakeViewFault();
