// Shift_JIS byte classification and the byte edits that must not touch the
// second byte of a double-byte character.
#include "common/sjis.h"

#include <cstring>

// One step of the classifier's state machine over byte b.
static int nextKind(int state, unsigned char b) {
  if (state == kSjisFirst) return (b >= 0x40 && b <= 0xFC) ? kSjisSecond : kSjisSingle;
  bool first = b >= 0x80 && b <= 0xFC && !(b >= 0xA0 && b <= 0xDF);
  return first ? kSjisFirst : kSjisSingle;
}

int sjisByteKind(const char* s, size_t index) {
  int state = kSjisSingle;
  for (size_t i = 0; i <= index; ++i) state = nextKind(state, (unsigned char)s[i]);
  return state;
}


uint16_t sjisToJis(unsigned char lead, unsigned char trail) {
  unsigned hi = lead - (lead <= 0x9F ? 0x71 : 0xB1);
  hi = hi * 2 + 1;
  unsigned lo = trail;
  if (lo > 0x7F) --lo;
  if (lo >= 0x9E) {
    lo -= 0x7D;
    ++hi;
  } else {
    lo -= 0x1F;
  }
  return uint16_t(((hi & 0xFF) << 8) | (lo & 0xFF));
}

size_t sjisReplaceByte(char* s, char from, char to) {
  size_t changed = 0;
  int state = kSjisSingle;
  for (char* p = s; *p; ++p) {
    state = nextKind(state, (unsigned char)*p);
    if (state == kSjisSingle && *p == from) {
      *p = to;
      ++changed;
    }
  }
  return changed;
}

bool sjisEndsWithByte(const char* s, char c) {
  size_t n = strlen(s);
  return n > 0 && s[n - 1] == c && sjisByteKind(s, n - 1) == kSjisSingle;
}
