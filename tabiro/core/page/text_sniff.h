// Whether a file no rule names is plainly text: the look the browser
// takes at a local file before it offers the external viewer menu.
#pragma once
#include <cstddef>

// How much of the file is looked at.
inline constexpr size_t kTextSniffBytes = 64 * 1024;

// True when the bytes start with UTF-16's byte-order mark, either way
// round.
bool utf16Marked(const unsigned char* bytes, size_t length);
// True when the bytes hold no NUL (a UTF-16 text with its byte-order mark
// aside) and read cleanly as UTF-8, Shift_JIS or EUC-JP; a character cut
// at the end of the bytes counts as clean. An empty text is text.
bool bytesLookLikeText(const unsigned char* bytes, size_t length);
// The same over the first kTextSniffBytes of the file; false when it
// cannot be read.
bool fileLooksLikeText(const char* path);
// True when the first kTextSniffBytes of the file hold no NUL and read
// cleanly as UTF-8 (a character the look cuts counts as clean): a text a
// UTF-8 console pages as it is. False when it cannot be read.
bool fileHeadIsUtf8(const char* path);
