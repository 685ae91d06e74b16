// The bytes that frame a run of screen attributes in a line while a page
// is laid out under /S (styles.h): control bytes, which the layout never
// keeps as text, taking no column.
#pragma once
#include <cstddef>
#include <cstdint>

// An opener is one byte a kind, a link's followed by its number's digits
// (one byte each); one byte closes the innermost run.
inline constexpr unsigned char kStyleOpenFirst = 0x02;  // kAttrLink; 0x02 to 0x08, then 0x0B
inline constexpr unsigned char kStyleClose = 0x0C;
inline constexpr unsigned char kStyleDigitFirst = 0x10;  // 0x10 to 0x19: the digits 0 to 9

// Every byte of openers and closes: 0x02 to 0x08, 0x0B, 0x0C, 0x10 to
// 0x19 (never TAB, LF, CR, nor the hard space 0x01).
inline constexpr uint32_t kStyleByteMask = 0x3FF19FCu;
constexpr bool isStyleByte(unsigned char b) { return b < 0x20 && (kStyleByteMask >> b & 1u); }

// The number of style bytes in n bytes at s.
inline size_t styleBytesIn(const char* s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += isStyleByte(static_cast<unsigned char>(s[i]));
  return count;
}
