// Bounded copy and append (strlcpy-style results).
#include "platform/bounded.h"

#include <cstring>

size_t boundedCopy(char* dst, size_t size, const char* src) {
  size_t want = strlen(src);
  if (size == 0) return want;
  size_t n = want < size - 1 ? want : size - 1;
  memmove(dst, src, n);
  dst[n] = '\0';
  return want;
}

size_t boundedAppend(char* dst, size_t size, const char* src) {
  // A dst that is not terminated inside its size counts as full.
  size_t used = strnlen(dst, size);
  if (used == size) return size + strlen(src);
  return used + boundedCopy(dst + used, size - used, src);
}
