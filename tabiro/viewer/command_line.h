// A viewer command of a media type as the command processor gets it: the
// template with the page's file names and URL put in, each one shell word.
#pragma once
#include <cstddef>

struct Page;

// Expands %F (content file), %T (text rendering for HTML, else content
// file), %U (the URL) and %% into out, which never holds more than size -
// 1 characters. The three are single-quoted shell words, so the viewer
// gets the exact URL or path and no byte of it is shell syntax; a word
// that does not fit whole empties out, so no cut word ever runs. Returns
// out. Each word is made by appendShellWord (common/shell_word.h).
char* expandCommand(const Page& page, const char* templ, char* out, size_t size);
