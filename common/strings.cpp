// The white-space and blank tests and the trims (the bounded copy and
// append are platform/bounded's).
#include "common/strings.h"

#include <cstring>

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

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

