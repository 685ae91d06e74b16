// What a Content-Type value says beyond the type: read by the text
// conversion and by the page information alike.
#pragma once
#include <cstddef>

// A charset label: the longest the registry has is 45 characters.
inline constexpr size_t kCharsetLabelField = 48;

// The charset parameter of a Content-Type value into out (quotes taken
// off); false when it has none.
bool contentCharset(const char* contentType, char* out, size_t size);
