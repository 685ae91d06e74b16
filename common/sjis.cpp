// Shift_JIS byte classification and the byte edits that must not touch the
// second byte of a double-byte character.
#include "common/sjis.h"

#include <cstring>

// Tells single bytes from halves of double-byte characters, so the edit and the end test skip a
// second byte that merely equals the one sought.
int sjisByteKind(const char* s, size_t index) { return textByteKind(TextCode::kShiftJis, s, index); }


uint16_t sjisToJis(unsigned char lead, unsigned char trail) {
  unsigned hi = lead - (lead <= 0x9F ? 0x71 : 0xB1);
  hi = hi * 2 + 1;
  unsigned lo = trail;
  if (lo > 0x7F) --lo;
  // A lead covers two rows, and shifted trails from 9Eh fall in the second: 83h 5Ch stays in the
  // first and gives 253Dh.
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
  TextWalk walk{kTextSingle};
  for (char* p = s; *p; ++p) {
    textWalkByte(TextCode::kShiftJis, &walk, uint8_t(*p));
    if (walk.kind == kSjisSingle && *p == from) {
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
