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
// out.
char* expandCommand(const Page& page, const char* templ, char* out, size_t size);
// One such word: text in single quotes, each "'" written as '\''. False,
// with out as it was, when it does not fit.
bool appendShellWord(const char* text, char* out, size_t size);
