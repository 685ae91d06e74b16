// The small byte helpers every program shares, one of each: hex digits,
// the %XX escape of URLs, ASCII case (never the locale's: the bytes are
// Shift_JIS or UTF-8, and only A-Z and a-z have a case here), and (from
// platform/text_builder, since platform builds texts too) the growing
// text builder. The byte tests are inline: the link extractor's scanner
// runs them on every byte of a page.
#pragma once
#include <cstddef>

#include "platform/text_builder.h"  // TextBuilder, builderPut, builderTake

// Upper-case hex, as every escape and name the programs write.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A-Z to a-z and back; every other byte as it is.
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The value of a hex digit of either case, or -1 for any other byte.
constexpr int hexValue(unsigned char c) {
  if (isAsciiDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
constexpr bool isHexDigit(unsigned char c) { return hexValue(c) >= 0; }
// A digit of kHexDigits: the names the programs write in hex read back.
constexpr bool isUpperHexDigit(unsigned char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'F'); }

// The first n bytes of a and b are the same but for the case of letters.
bool sameAsciiCase(const char* a, const char* b, size_t n);

// "%XX" for byte into out (3 bytes, not terminated); returns 3.
size_t percentEscape(unsigned char byte, char* out);
void builderPutEscape(TextBuilder* b, unsigned char byte);
// The byte the escape "%XX" at p stands for (either case), or -1 when p
// holds none. Reads no further than a NUL.
int percentEscapedByte(const char* p);
