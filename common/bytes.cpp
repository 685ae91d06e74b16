// ASCII case compared, %XX escapes written and read.
#include "common/bytes.h"

bool sameAsciiCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

size_t percentEscape(unsigned char byte, char* out) {
  out[0] = '%';
  out[1] = kHexDigits[byte >> 4];
  out[2] = kHexDigits[byte & 15];
  return 3;
}

void builderPutEscape(TextBuilder* b, unsigned char byte) {
  char escape[3];
  builderPut(b, escape, percentEscape(byte, escape));
}

int percentEscapedByte(const char* p) {
  if (p[0] != '%') return -1;
  int high = hexValue(static_cast<unsigned char>(p[1]));
  // The second digit is looked at only after a valid first one, so a text that ends right after
  // '%' is not read past its NUL. For "%4a" high is 4 and low is 10, giving 74.
  int low = high < 0 ? -1 : hexValue(static_cast<unsigned char>(p[2]));
  return low < 0 ? -1 : high * 16 + low;
}
