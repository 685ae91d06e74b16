// The text code's walks and its conversion. The byte tests themselves are
// inline in the header, since the text view and the console filter ask
// them for every byte they show.
#include "platform/text_code.h"

TextCode gHostTextCode = TextCode::kShiftJis;
bool gHostAmbiguousWide = false;

void setHostTextCode(TextCode code) { gHostTextCode = code; }
void setHostAmbiguousWide(bool wide) { gHostAmbiguousWide = wide; }

// A wide character that would straddle the limit is left out whole, so the cut can come out a
// column short: under UTF-8, two three-byte characters two columns wide each, with columns 3, give
// 3 bytes and fill 2 columns.
size_t hostColumnsCut(const char* text, int columns) {
  const TextCode code = hostTextCode();
  size_t n = 0;
  int used = 0;
  while (text[n]) {
    size_t step = textStepLength(code, text + n);
    int w = hostCharWidth(text + n, step);
    // A mark of width 0 passes this test even when the columns are full, so it stays with the
    // character it combines with.
    if (used + w > columns) break;
    used += w;
    n += step;
  }
  return n;
}

#include "platform/utf8.h"

namespace {

// The kinds must fit in two bits, and kWidthOne must stay 0: the BMP table starts zeroed and only
// the listed ranges are written into it.
enum WidthKind : uint8_t { kWidthOne, kWidthZero, kWidthWide, kWidthAmbiguous };

// Both ends are inclusive. The ranges must be sorted and must not overlap: kindOf searches them by
// halving, and makeBmpKinds ORs kinds together, so two kinds on one code point would blend into a
// third.
struct WidthRange {
  uint32_t first, last;
  WidthKind kind;
};

constexpr WidthRange kWidthRanges[] = {
#include "platform/unicode_width/widths.inc"
};
constexpr size_t kWidthRangeCount = sizeof kWidthRanges / sizeof kWidthRanges[0];

// The kind of every BMP code point, two bits each (16 KB), made from the
// ranges at compile time: most of any page is in the BMP, and a look-up
// there costs one load instead of a search of the ranges.
constexpr uint32_t kBmp = 0x10000;
struct BmpKinds {
  uint8_t bits[kBmp / 4] = {};
};

// Four code points share a byte, the lowest in its low bits: U+0301 lands in byte C0h, shifted by
// 2. A range that runs past the BMP is written only up to its edge.
constexpr BmpKinds makeBmpKinds() {
  BmpKinds t;
  for (const WidthRange& r : kWidthRanges)
    for (uint32_t cp = r.first; cp <= r.last && cp < kBmp; ++cp)
      t.bits[cp / 4] = uint8_t(t.bits[cp / 4] | r.kind << (cp % 4 * 2));
  return t;
}

constexpr BmpKinds kBmpKinds = makeBmpKinds();

WidthKind kindOf(uint32_t cp) {
  if (cp < kBmp) return WidthKind(kBmpKinds.bits[cp / 4] >> (cp % 4 * 2) & 3);
  // Finds the first range that ends at or after cp. cp may still lie in the gap before that range,
  // or past the last one, so its start is checked too; a code point in no range takes one column.
  size_t lo = 0, hi = kWidthRangeCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kWidthRanges[mid].last < cp) lo = mid + 1;
    else hi = mid;
  }
  return lo < kWidthRangeCount && kWidthRanges[lo].first <= cp ? kWidthRanges[lo].kind : kWidthOne;
}

}  // namespace

int textCodePointWidth(uint32_t cp, bool ambiguousWide) {
  switch (kindOf(cp)) {
    case kWidthOne: return 1;
    case kWidthZero: return 0;
    case kWidthWide: return 2;
    case kWidthAmbiguous: return ambiguousWide ? 2 : 1;
  }
  return 1;
}

int textWidth(TextCode code, const char* text, bool ambiguousWide) {
  int columns = 0;
  for (size_t n; *text; text += n) {
    n = textStepLength(code, text);
    columns += textCharWidth(code, text, n, ambiguousWide);
  }
  return columns;
}

// The step is tested before it is taken, so a limit of 4 over two three-byte characters gives 3.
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
      // A byte that is no trail can go straight to kTextSingle: by the byte range every lead is
      // also a trail, so it cannot open a new pair. Bytes 82h 82h 82h read as first, second,
      // first.
      if (w->kind == kTextFirst)
        w->kind = textIsTrail(code, b, ByteReading::kByteRange) ? kTextSecond : kTextSingle;
      else
        w->kind = textIsLead(code, b, ByteReading::kByteRange) ? kTextFirst : kTextSingle;
      return;
    case TextCode::kUtf8:
      // A trail counts only while a lead still claims it. Any other byte falls through and resets
      // the count, so a sequence cut short does not claim trails that come later.
      if (w->left > 0 && textIsTrail(code, b)) {
        --w->left;
        w->kind = kTextSecond;
        return;
      }
      w->left = textIsLead(code, b) ? int(textLeadLength(code, b)) - 1 : 0;
      w->kind = w->left ? kTextFirst : kTextSingle;
      return;
  }
}

// s must be the start of a character, since the walk begins as if a single byte came before it.
// The cost grows with index.
int textByteKind(TextCode code, const char* s, size_t index) {
  TextWalk w{kTextSingle};
  for (size_t i = 0; i <= index; ++i) textWalkByte(code, &w, uint8_t(s[i]));
  return w.kind;
}

size_t textPrevChar(TextCode code, const char* s, size_t at) {
  if (at == 0) return 0;
  if (code == TextCode::kUtf8) {
    // Backs over trails to a possible lead, at most four bytes, and accepts it only when its
    // character ends exactly at at; otherwise the byte before at stands alone. The check for q ==
    // 0 stops the unsigned index from wrapping.
    for (size_t q = at - 1, back = 0; back < kTextCharMax; --q, ++back) {
      if (!textIsTrail(code, uint8_t(s[q]))) return q + textStepLength(code, s + q) == at ? q : at - 1;
      if (q == 0) break;
    }
    return at - 1;
  }
  // A Shift_JIS trail can also be a lead or an ASCII letter, so only the walk from the start tells
  // which it is.
  return textByteKind(code, s, at - 1) == kTextSecond ? at - 2 : at - 1;
}

size_t textNextChar(TextCode code, const char* s, size_t at) {
  if (!s[at]) return at;
  if (code == TextCode::kUtf8) return at + textStepLength(code, s + at);
  bool pair = textByteKind(code, s, at) == kTextFirst && s[at + 1] &&
              textIsTrail(code, uint8_t(s[at + 1]), ByteReading::kByteRange);
  return at + (pair ? 2 : 1);
}

bool textStartsChar(TextCode code, const unsigned char* sync, const unsigned char* p) {
  switch (code) {
    case TextCode::kShiftJis: {
      // With sync on the first of 82h 82h 82h, the third byte has two leads before it and starts a
      // character; the second has one and does not.
      const unsigned char* q = p;
      while (q > sync && textIsLead(code, q[-1], ByteReading::kByteRange)) --q;
      return (p - q) % 2 == 0;
    }
    case TextCode::kUtf8: {
      if (!textIsTrail(code, *p)) return true;
      // The lead that claims p, if one does, is at most three bytes back;
      // it holds p when the bytes from it to p begin a well-formed
      // character (the bytes after p are not read).
      const unsigned char* q = p;
      while (q > sync && p - q < ptrdiff_t(kTextCharMax) - 1 && textIsTrail(code, q[-1])) --q;
      if (q == sync || !textIsLead(code, q[-1])) return true;
      --q;
      size_t need = textLeadLength(code, *q), have = size_t(p - q) + 1;
      // The lead's character ends before p: in C3h A9h 80h the lead needs 2 bytes and p would be
      // the third, so p stands alone.
      if (have > need) return true;
      uint8_t lo = *q == 0xE0 ? 0xA0 : *q == 0xF0 ? 0x90 : 0x80;
      uint8_t hi = *q == 0xED ? 0x9F : *q == 0xF4 ? 0x8F : 0xBF;
      // The loop has already shown the bytes from q + 1 to p to be trails, so only the second
      // byte's narrower range is left to test. After E0h, 80h is below A0h, so it stands alone.
      return q[1] < lo || q[1] > hi;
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
    case TextCode::kUtf8: {
      size_t taken = utf8Decode(s, n, cp);
      if (taken) return taken;
      *cp = kTextNoChar;
      return 1;
    }
  }
  *cp = kTextNoChar;
  return 1;
}

size_t textEncodeChar(TextCode code, uint32_t cp, uint8_t out[kTextCharMax]) {
  switch (code) {
    case TextCode::kShiftJis: return size_t(cp932Encode(cp, out));
    case TextCode::kUtf8:
      // Surrogates and values past U+10FFFF have no UTF-8 form, so they are refused before the
      // encoder sees them; this covers kTextNoChar as well.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
      return size_t(utf8Encode(cp, reinterpret_cast<char*>(out)));
  }
  return 0;
}
