// The forms a URL takes between the user and the web: what a start
// argument or a typed line means (a URL, a local path, a bare host), the
// fragment split off before a fetch, percent-decoding for comparisons, and
// a URL made readable on the console, in the host's code.
#pragma once
#include <cstddef>

// The length of the scheme before the ":" that ends it, or 0 when text has
// none (schemes are letters, digits, "+", "-", "." after a letter). A
// "name:" followed by a digit is a host and port, not a scheme.
size_t urlSchemeLength(const char* text);
// True when text starts with scheme and a ":", the scheme in any case.
bool hasUrlScheme(const char* text, const char* scheme);

// What the user means by text given on the command line (the host's bytes)
// or typed at the prompt (the host's code, converted to UTF-8 first): a text
// with a scheme as it stands, an existing local file or directory as the
// file: URL of its absolute path, a missing one spelled as a path ("/x",
// "./x", "../x") as the file: URL it would have, anything else as http://
// and the text.
// Bytes of 80h and above and blanks are percent-encoded. A host string
// (hostFree), or null when memory runs out.
char* startUrlFrom(const char* text);
// True when text names an existing local file or directory, perhaps with
// a fragment after it: startUrlFrom opens it as a path.
bool namesLocalEntry(const char* text);
char* typedUrlFrom(const char* typed);

// Where the fragment of url starts (its "#"), or null when it has none.
const char* urlFragment(const char* url);
// A copy of url without its fragment (host string), or null without memory.
char* urlWithoutFragment(const char* url);

// Decodes the %XX escapes of text[0, length) into out (room for length
// bytes, not terminated); returns the bytes written. A "%" without two
// hex digits stays as it is.
size_t percentDecode(const char* text, size_t length, char* out);
// True when a and b are the same after percent-decoding both.
bool sameDecoded(const char* a, size_t aLength, const char* b, size_t bLength);

// The URL as the user reads it on the console: UTF-8 characters, raw or
// percent-encoded, become the host's characters where its code has them
// (Shift_JIS where CP932 has them, any under UTF-8); everything else
// stays as written, but a control byte shows as %XX. out (size bytes) is
// always terminated.
void readableUrl(const char* url, char* out, size_t size);
