// One word of a command line as a POSIX shell quotes it: written, so that
// a path or URL put into a viewer command or the fetch program's options
// stays one word whatever blanks or quotes it holds; read, by the fetch
// program, which splits its options the same way.
#pragma once
#include <cstddef>

// text in single quotes, each "'" written as '\'' , appended to out. False,
// with out as it was, when it does not fit.
bool appendShellWord(const char* text, char* out, size_t size);

// The word at p (no blank before it) into word: it runs to the first
// blank or tab outside quotes; '...' quotes everything to the next "'",
// and a backslash outside them quotes the byte after it. Returns the text
// after the word; *whole is false when the word did not fit in size bytes
// (it is cut, always terminated) or a quote was left open.
const char* takeShellWord(const char* p, char* word, size_t size, bool* whole);
