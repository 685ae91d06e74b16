// CP932 tables, filled from iconv once. Decoding asks iconv about every
// single byte and every lead+trail pair; encoding is the reverse of the
// decode table, where duplicates (NEC row 13 and the IBM extensions hold
// some characters twice) are settled by asking iconv which form it writes.
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

constexpr uint16_t kNoChar = 0xFFFF;  // a noncharacter, never mapped

struct Tables {
  uint16_t single[256];
  uint16_t pair[256][256];     // [lead][trail]
  uint16_t encode[65536];      // 0 = none (U+0000 is handled apart)
  int status = -1;
};

Tables& tables() {
  static Tables t;
  return t;
}

// One conversion of a short byte string; returns the code point it gives
// when it gives exactly one, else kNoChar.
uint16_t decodeWith(iconv_t cd, const char* in, size_t len) {
  uint32_t out[2] = {0, 0};
  char* ip = const_cast<char*>(in);
  char* op = reinterpret_cast<char*>(out);
  size_t il = len, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return kNoChar;
  if (il != 0 || ol != sizeof out - 4 || out[0] > 0xFFFF) return kNoChar;
  return static_cast<uint16_t>(out[0]);
}

// The bytes iconv writes for cp (packed as lead<<8|trail, or the byte).
uint16_t encodeWith(iconv_t cd, uint32_t cp) {
  unsigned char out[4];
  char* ip = reinterpret_cast<char*>(&cp);
  char* op = reinterpret_cast<char*>(out);
  size_t il = 4, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
  size_t n = sizeof out - ol;
  if (n == 1) return out[0];
  if (n == 2) return static_cast<uint16_t>(out[0] << 8 | out[1]);
  return 0;
}

void fillAscii(Tables& t) {
  for (int b = 0; b < 256; ++b) t.single[b] = b < 0x80 ? b : kNoChar;
  for (int c = 0; c < 0x80; ++c) t.encode[c] = static_cast<uint16_t>(c);
  for (int l = 0; l < 256; ++l)
    for (int r = 0; r < 256; ++r) t.pair[l][r] = kNoChar;
}

void fillDecode(Tables& t, iconv_t cd) {
  for (int b = 0x80; b < 256; ++b) {
    char c = static_cast<char>(b);
    if (!cp932IsLead(static_cast<uint8_t>(b))) t.single[b] = decodeWith(cd, &c, 1);
  }
  for (int l = 0x81; l <= 0xFC; ++l) {
    if (!cp932IsLead(static_cast<uint8_t>(l))) continue;
    for (int r = 0x40; r <= 0xFC; ++r) {
      if (r == 0x7F) continue;
      char two[2] = {static_cast<char>(l), static_cast<char>(r)};
      t.pair[l][r] = decodeWith(cd, two, 2);
    }
  }
}

// Reverse of the decode table; a code point reached twice asks iconv.
void fillEncode(Tables& t, iconv_t back) {
  for (int b = 0x80; b < 256; ++b)
    if (t.single[b] != kNoChar && t.encode[t.single[b]] == 0) t.encode[t.single[b]] = b;
  for (int l = 0x81; l <= 0xFC; ++l)
    for (int r = 0x40; r <= 0xFC; ++r) {
      uint16_t cp = t.pair[l][r];
      if (cp == kNoChar) continue;
      uint16_t code = static_cast<uint16_t>(l << 8 | r);
      if (t.encode[cp] == 0) {
        t.encode[cp] = code;
      } else if (t.encode[cp] != code) {
        uint16_t chosen = encodeWith(back, cp);
        if (chosen != 0) t.encode[cp] = chosen;
      }
    }
}

void build() {
  Tables& t = tables();
  fillAscii(t);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  iconv_t back = iconv_open("CP932", "UTF-32LE");
  if (cd != reinterpret_cast<iconv_t>(-1) && back != reinterpret_cast<iconv_t>(-1)) {
    fillDecode(t, cd);
    fillEncode(t, back);
    t.status = 0;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  if (back != reinterpret_cast<iconv_t>(-1)) iconv_close(back);
}

Tables& ready() {
  static std::once_flag once;
  std::call_once(once, build);
  return tables();
}

}  // namespace

int cp932Init() { return ready().status; }

uint32_t cp932DecodeByte(uint8_t b) {
  uint16_t cp = ready().single[b];
  return cp == kNoChar ? kCp932None : cp;
}

uint32_t cp932DecodePair(uint8_t lead, uint8_t trail) {
  uint16_t cp = ready().pair[lead][trail];
  return cp == kNoChar ? kCp932None : cp;
}

int cp932Decode(const uint8_t* s, size_t n, uint32_t* cp) {
  if (cp932IsLead(s[0])) {
    *cp = n >= 2 ? cp932DecodePair(s[0], s[1]) : kCp932None;
    return *cp == kCp932None ? 1 : 2;
  }
  *cp = cp932DecodeByte(s[0]);
  return 1;
}

int cp932Encode(uint32_t cp, uint8_t out[2]) {
  if (cp == 0) {
    out[0] = 0;
    return 1;
  }
  if (cp > 0xFFFF) return 0;
  uint16_t code = ready().encode[cp];
  if (code == 0) return 0;
  if (code < 0x100) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  out[0] = static_cast<uint8_t>(code >> 8);
  out[1] = static_cast<uint8_t>(code & 0xFF);
  return 2;
}

size_t cp932CutLength(const char* text, size_t limit) {
  size_t n = 0;
  while (text[n] && n < limit) {
    size_t step = cp932IsLead(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}
