// The file name a response's Content-Disposition offers for saving.
#pragma once
#include <cstddef>

// The name of value's filename* parameter (charset'language'%XX form),
// else of its filename parameter (a token or a quoted string), reduced to
// its last path segment, so that a server can never name a directory. 0
// with the name's bytes in out; *utf8 tells that they are UTF-8 (named so,
// or plain bytes that read as UTF-8 outside ASCII). -1 when there is no
// usable name ("", "." and ".." included) or it does not fit.
int dispositionFileName(const char* value, char* out, size_t size, bool* utf8);
