// A file's bytes seen in place: a private, writable view of its first
// length bytes, followed by zero bytes. Pages the caller never writes stay
// shared with the file's cache, so a large file costs no copy.
#pragma once
#include <cstddef>

// The view, or null when the file cannot be mapped (a pipe, a device, a
// file system without mappings): then read it instead.
char* hostMapFile(int handle, size_t length, size_t extra);
void hostUnmapFile(char* view, size_t length, size_t extra);
