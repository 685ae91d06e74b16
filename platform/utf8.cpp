// UTF-8 by hand: the lead byte gives the length, the second byte's range
// rules out overlong forms, surrogates and code points past U+10FFFF.
#include "platform/utf8.h"

namespace {

// The length a lead byte announces; 0 for a byte no sequence starts with.
size_t announced(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The second byte of a sequence led by lead, which has a narrower range
// after E0 (overlong), ED (surrogates), F0 (overlong) and F4 (too high).
bool secondFits(unsigned char lead, unsigned char b) {
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return continuation(b);
  }
}

}  // namespace

int utf8Encode(uint32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  int n = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int i = n - 1; i > 0; --i, cp >>= 6) out[i] = char(0x80 | (cp & 0x3F));
  out[0] = char(kLead[n] | cp);
  return n;
}

size_t utf8Decode(const unsigned char* s, size_t n, uint32_t* cp) {
  *cp = kUtf8Replacement;
  size_t need = announced(s[0]);
  if (need == 0 || need > n) return 0;
  if (need == 1) {
    *cp = s[0];
    return 1;
  }
  if (!secondFits(s[0], s[1])) return 0;
  uint32_t v = s[0] & (0x7F >> need);
  for (size_t i = 1; i < need; ++i) {
    if (!continuation(s[i])) return 0;
    v = v << 6 | (s[i] & 0x3F);
  }
  *cp = v;
  return need;
}

size_t utf8BadLength(const unsigned char* s, size_t n) {
  size_t need = announced(s[0]);
  if (need <= 1) return 1;
  size_t k = 1;
  if (k < n && secondFits(s[0], s[1])) ++k;
  else return 1;
  while (k < need && k < n && continuation(s[k])) ++k;
  return k;
}
