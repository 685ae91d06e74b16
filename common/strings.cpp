// White-space trims and the bounded copy / append used by every fixed field.
#include "common/strings.h"

#include <cstring>

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char* trimRight(char* s) {
  size_t n = strlen(s);
  while (n > 0 && isWhite(s[n - 1])) --n;
  s[n] = '\0';
  return s;
}

char* skipWhite(char* s) {
  while (isWhite(*s)) ++s;
  return s;
}

const char* skipWhite(const char* s) {
  while (isWhite(*s)) ++s;
  return s;
}

char* trimBoth(char* s) { return trimRight(skipWhite(s)); }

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
