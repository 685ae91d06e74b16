// Texts as the user reads them (UTF-8), in the Shift_JIS the programs
// print: tests write their expected texts readably and compare bytes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/cp932.h"
#include "platform/utf8.h"

// Converted on its own here, not through the programs' tables, so a wrong
// byte in a table shows up. A character CP932 lacks is dropped.
inline std::string sjis(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  for (size_t left = std::char_traits<char>::length(utf8); left > 0;) {
    uint32_t cp;
    size_t n = utf8Decode(p, left, &cp);
    if (n == 0) n = utf8BadLength(p, left);  // and the replacement is dropped
    uint8_t bytes[2];
    int len = cp932Encode(cp, bytes);
    out.append(reinterpret_cast<char*>(bytes), len > 0 ? len : 0);
    p += n;
    left -= n;
  }
  return out;
}

inline std::string sjis(const std::string& utf8) { return sjis(utf8.c_str()); }
