// The parameters of a Content-Type value.
#include "tabiro/core/page/content_type.h"

#include <cstring>

#include "common/bytes.h"

namespace {

// Steps through a header value from one ';' to the next and copies out the first charset label;
// only the text is lowered, so word must be given in lower case.
bool startsWithNoCase(const char* text, const char* word) {
  for (; *word; ++text, ++word)
    if (asciiLower(*text) != *word) return false;
  return true;
}

}  // namespace

// out is emptied first, so it holds a valid string on every false return; size must be at least 1.
bool contentCharset(const char* contentType, char* out, size_t size) {
  out[0] = '\0';
  if (!contentType) return false;
  for (const char* p = strchr(contentType, ';'); p; p = strchr(p + 1, ';')) {
    const char* q = p + 1;
    while (*q == ' ' || *q == '\t') ++q;
    if (!startsWithNoCase(q, "charset=")) continue;
    q += strlen("charset=");
    if (*q == '"') ++q;
    // For charset="utf-8" the opening quote is already skipped and the closing one ends the label:
    // n is 5.
    size_t n = strcspn(q, "\"; \t");
    if (n == 0) return false;
    // A label too long is cut, keeping a byte for the NUL.
    if (n >= size) n = size - 1;
    memcpy(out, q, n);
    out[n] = '\0';
    return true;
  }
  return false;
}
