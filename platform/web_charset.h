// Text for a web server in the character set a page or form names: UTF-8
// converted by the host's iconv. Kept in platform so that the browser
// above it uses only the standard library.
#pragma once
#include <cstddef>

// The iconv name for a web label ("Shift_JIS" and its aliases mean CP932,
// as browsers treat them), or null when the host cannot convert to it.
// The result stays valid until the next call.
const char* hostWebCharset(const char* label);

// Converts UTF-8 text[0, length) to charset (a label as above). A
// character the set cannot hold is sent as "&#N;" with its decimal code
// point, as browsers send it; an ill-formed byte as "?". 0 with a hostAlloc
// block in *out (NUL after its *outLength bytes), -1 for an unknown
// charset or no memory.
int hostEncodeFromUtf8(const char* charset, const char* text, size_t length, char** out,
                       size_t* outLength);
