// The text code's walks and its conversion. The byte tests themselves are
// inline in the header, since the text view and the console filter ask
// them for every byte they show.
#include "platform/text_code.h"

int textWidth(TextCode code, const char* text) {
  int columns = 0;
  for (size_t n; *text; text += n) {
    n = textStepLength(code, text);
    columns += textCharWidth(code, text, n);
  }
  return columns;
}

size_t textCutLength(TextCode code, const char* text, size_t limit) {
  size_t n = 0;
  while (text[n] && n < limit) {
    size_t step = textStepLength(code, text + n);
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

void textWalkByte(TextCode code, TextWalk* w, uint8_t b) {
  switch (code) {
    case TextCode::kShiftJis:
      if (w->kind == kTextFirst)
        w->kind = textIsTrail(code, b, ByteReading::kByteRange) ? kTextSecond : kTextSingle;
      else
        w->kind = textIsLead(code, b, ByteReading::kByteRange) ? kTextFirst : kTextSingle;
      return;
  }
}

int textByteKind(TextCode code, const char* s, size_t index) {
  TextWalk w{kTextSingle};
  for (size_t i = 0; i <= index; ++i) textWalkByte(code, &w, uint8_t(s[i]));
  return w.kind;
}

size_t textPrevChar(TextCode code, const char* s, size_t at) {
  if (at == 0) return 0;
  return textByteKind(code, s, at - 1) == kTextSecond ? at - 2 : at - 1;
}

size_t textNextChar(TextCode code, const char* s, size_t at) {
  if (!s[at]) return at;
  bool pair = textByteKind(code, s, at) == kTextFirst && s[at + 1] &&
              textIsTrail(code, uint8_t(s[at + 1]), ByteReading::kByteRange);
  return at + (pair ? 2 : 1);
}

bool textStartsChar(TextCode code, const unsigned char* sync, const unsigned char* p) {
  switch (code) {
    case TextCode::kShiftJis: {
      const unsigned char* q = p;
      while (q > sync && textIsLead(code, q[-1], ByteReading::kByteRange)) --q;
      return (p - q) % 2 == 0;
    }
  }
  return true;
}

size_t textDecodeChar(TextCode code, const uint8_t* s, size_t n, uint32_t* cp) {
  switch (code) {
    case TextCode::kShiftJis: {
      int taken = cp932Decode(s, n, cp);
      if (*cp == kCp932None) *cp = kTextNoChar;
      return size_t(taken);
    }
  }
  *cp = kTextNoChar;
  return 1;
}

size_t textEncodeChar(TextCode code, uint32_t cp, uint8_t out[kTextCharMax]) {
  switch (code) {
    case TextCode::kShiftJis: return size_t(cp932Encode(cp, out));
  }
  return 0;
}
