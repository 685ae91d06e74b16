// Loading the page to scan: the whole file in one block, followed by the
// end mark 0x1A. A file larger than the host's memory bound is cut so that
// it fits with its end mark.
#pragma once
#include <cstddef>

// 0 with *text (hostFree'd by the caller) and *length, or -1.
int loadHtmlFile(const char* path, char** text, size_t* length);
