// Texts as the user reads them (UTF-8), in the Shift_JIS the programs
// print: tests write their expected texts readably and compare bytes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/cp932.h"

// Converted on its own here, not through the programs' tables, so a wrong
// byte in a table shows up. A character CP932 lacks is dropped.
inline std::string sjis(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = *p;
    int n = cp < 0x80 ? 1 : cp < 0xE0 ? 2 : cp < 0xF0 ? 3 : 4;
    if (n > 1) cp &= 0x3F >> (n - 1);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    uint8_t bytes[2];
    int len = cp932Encode(cp, bytes);
    out.append(reinterpret_cast<char*>(bytes), len > 0 ? len : 0);
    p += n;
  }
  return out;
}

inline std::string sjis(const std::string& utf8) { return sjis(utf8.c_str()); }
