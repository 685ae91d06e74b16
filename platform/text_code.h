// The text code: how the programs' text is written in bytes. Whatever asks
// what a byte is (a lead, a trail), how long or how wide a character is,
// where the character before or after a place starts, or how a character
// converts to and from Unicode for the terminal, asks here; nothing else
// tests bytes by hand. Shift_JIS (CP932, platform/cp932 holds its tables)
// is the old console's code; UTF-8 that of every other terminal. A code is
// a kind word, and every operation switches on it, so another code is a
// new case in each switch.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/cp932.h"

enum class TextCode : uint8_t {
  kShiftJis,  // CP932: a lead 81h-9Fh or E0h-FCh with a trail 40h-FCh but 7Fh
  kUtf8,      // a lead C2h-F4h with one to three trails 80h-BFh, shortest forms only
};

// The code a program carries its text in, from the converter to the
// screen and in what it prints: the locale's (platform/locale_code picks
// it at start: UTF-8 on a UTF-8 terminal), else Shift_JIS, the old
// console's code, as on the tests' scripted machine. Read for every byte
// the text view shows, so it is a plain variable.
extern TextCode gHostTextCode;
inline TextCode hostTextCode() { return gHostTextCode; }
void setHostTextCode(TextCode code);

// Whether the terminal draws East Asian Ambiguous characters two columns
// wide (the console filter measures it; TABIRO_AMBIGUOUS_WIDTH=2 says so).
extern bool gHostAmbiguousWide;
inline bool hostAmbiguousWide() { return gHostAmbiguousWide; }
void setHostAmbiguousWide(bool wide);

// The most bytes one character takes in any code (UTF-8's four).
constexpr size_t kTextCharMax = 4;

// What a character's decoding gives for bytes that are none.
constexpr uint32_t kTextNoChar = 0xFFFFFFFFu;

// Shift_JIS is read two ways, and the old program kept both:
// kCharacters, as the code makes its characters (leads 81h-9Fh and
// E0h-FCh, trails 40h-FCh but 7Fh); kByteRange, as its byte classifier and
// the text view read it (any byte of 80h-FCh outside A0h-DFh leads, any of
// 40h-FCh trails).
enum class ByteReading : uint8_t { kCharacters, kByteRange };

// A byte that starts a character of more than one byte.
inline bool textIsLead(TextCode code, uint8_t b, ByteReading r = ByteReading::kCharacters) {
  switch (code) {
    case TextCode::kShiftJis: return cp932IsLead(b) || (r == ByteReading::kByteRange && b == 0x80);
    case TextCode::kUtf8: return b >= 0xC2 && b <= 0xF4;
  }
  return false;
}

// A byte that can follow a lead within its character.
inline bool textIsTrail(TextCode code, uint8_t b, ByteReading r = ByteReading::kCharacters) {
  switch (code) {
    case TextCode::kShiftJis:
      return b >= 0x40 && b <= 0xFC && (b != 0x7F || r == ByteReading::kByteRange);
    case TextCode::kUtf8: return (b & 0xC0) == 0x80;
  }
  return false;
}

// A single byte beyond ASCII that is a character of its own and lays out
// as Japanese text: half-width katakana (A1h-DFh).
inline bool textIsKana(TextCode code, uint8_t b) {
  switch (code) {
    case TextCode::kShiftJis: return b >= 0xA1 && b <= 0xDF;
    case TextCode::kUtf8: return false;
  }
  return false;
}

// A byte that is a whole character by itself: ASCII and half-width katakana.
inline bool textIsSingle(TextCode code, uint8_t b) { return b < 0x80 || textIsKana(code, b); }

// The bytes a character that starts with b claims: in Shift_JIS 2 for a
// lead, in UTF-8 2 to 4 by the lead; else 1.
inline size_t textLeadLength(TextCode code, uint8_t b, ByteReading r = ByteReading::kCharacters) {
  if (!textIsLead(code, b, r)) return 1;
  if (code == TextCode::kUtf8) return b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return 2;
}

// The bytes of the well-formed UTF-8 sequence of more than one byte at s
// (n >= 1 bytes there), 0 when s starts none: the trails all there, and
// the second byte in the range the lead allows (no overlong form, no
// surrogate, nothing past U+10FFFF).
inline size_t textUtf8Length(const char* s, size_t n) {
  auto b = uint8_t(s[0]);
  size_t need = textLeadLength(TextCode::kUtf8, b);
  if (need == 1 || n < need) return 0;
  auto c = uint8_t(s[1]);
  uint8_t lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  uint8_t hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  if (c < lo || c > hi) return 0;
  for (size_t i = 2; i < need; ++i)
    if ((uint8_t(s[i]) & 0xC0) != 0x80) return 0;
  return need;
}

// The character at s (n >= 1 bytes there): a lead (as leads reads it) and
// a trail of the code after it are one character; any other byte, a lead
// without its trail included, stands alone.
// In UTF-8 a well-formed sequence is one character, any other byte one.
inline size_t textCharLength(TextCode code, const char* s, size_t n,
                             ByteReading leads = ByteReading::kCharacters) {
  if (code == TextCode::kUtf8) {
    size_t k = textUtf8Length(s, n);
    return k ? k : 1;
  }
  auto b = uint8_t(s[0]);
  if (!textIsLead(code, b, leads)) return 1;
  return n > 1 && textIsTrail(code, uint8_t(s[1])) ? textLeadLength(code, b, leads) : 1;
}
// The same in a NUL-terminated text (the NUL is no trail).
inline size_t textCharLength(TextCode code, const char* s) { return textCharLength(code, s, kTextCharMax); }

// One step over the character at s (n >= 1 bytes there), the way text the
// programs made is walked: a lead takes the bytes after it whatever they
// are, unless the bytes end first or the NUL that ends a text comes. A
// UTF-8 text is walked by its well-formed characters, each other byte
// alone: a broken sequence never swallows the text after it.
inline size_t textStepLength(TextCode code, const char* s, size_t n,
                             ByteReading r = ByteReading::kCharacters) {
  if (code == TextCode::kUtf8) return textCharLength(code, s, n);
  size_t claimed = textLeadLength(code, uint8_t(s[0]), r);
  if (claimed > n) return 1;
  for (size_t i = 1; i < claimed; ++i)
    if (s[i] == '\0') return 1;
  return claimed;
}
// The same in a NUL-terminated text.
inline size_t textStepLength(TextCode code, const char* s, ByteReading r = ByteReading::kCharacters) {
  return textStepLength(code, s, kTextCharMax, r);
}

// The bytes of the well-formed character at s (n >= 1 bytes there): a
// single-byte character or a lead with its trail; 0 when s starts none (a
// lead without its trail, one the end cuts short, a byte no character is).
inline size_t textValidLength(TextCode code, const uint8_t* s, size_t n) {
  if (textIsSingle(code, s[0])) return 1;
  if (code == TextCode::kUtf8) return textUtf8Length(reinterpret_cast<const char*>(s), n);
  if (!textIsLead(code, s[0]) || n < 2 || !textIsTrail(code, s[1])) return 0;
  return 2;
}

// The columns a Unicode character takes on a terminal (the ranges come
// from the Unicode data, platform/unicode_width): East Asian Wide and
// Fullwidth characters and emoji that present as emoji two; non-spacing
// and enclosing marks, format characters (ZWJ, ZWNJ, ZWSP, the soft
// hyphen, directional marks) and conjoining Hangul vowels and finals
// none; East Asian Ambiguous characters two when the terminal draws them
// wide, else one, as every other character (controls included: the
// screen shows them visibly in a cell).
int textCodePointWidth(uint32_t cp, bool ambiguousWide = false);

// The columns the character of length bytes at s takes on the console:
// one a byte in Shift_JIS, so a double-byte character is two; in UTF-8
// the code point's width, and one for a byte that is no character.
inline int textCharWidth(TextCode code, const char* s, size_t length, bool ambiguousWide = false) {
  switch (code) {
    case TextCode::kShiftJis: return int(length);
    case TextCode::kUtf8: {
      auto b = uint8_t(s[0]);
      if (length == 1) return 1;
      uint32_t cp = length == 2   ? uint32_t(b & 0x1F) << 6
                    : length == 3 ? uint32_t(b & 0x0F) << 12
                                  : uint32_t(b & 0x07) << 18;
      for (size_t i = 1; i < length; ++i) cp |= uint32_t(uint8_t(s[i]) & 0x3F) << (6 * (length - 1 - i));
      return textCodePointWidth(cp, ambiguousWide);
    }
  }
  return 1;
}

// The columns of the NUL-terminated text, stepped as textStepLength steps.
int textWidth(TextCode code, const char* text, bool ambiguousWide = false);

// The same in the host's code, ambiguous characters as the terminal draws
// them: what the screen gives a character or a text.
inline int hostCharWidth(const char* s, size_t length) {
  return textCharWidth(hostTextCode(), s, length, hostAmbiguousWide());
}
inline int hostTextWidth(const char* text) { return textWidth(hostTextCode(), text, hostAmbiguousWide()); }

// The bytes of text (NUL-terminated) whose columns fit in columns, in the
// host's code, cut only between characters.
size_t hostColumnsCut(const char* text, int columns);

// The bytes of text (NUL-terminated) that fit in limit without ending
// inside a character: where to cut a text.
size_t textCutLength(TextCode code, const char* text, size_t limit);

// The size of a field holding columns of text in code, its terminator
// included: a column takes one byte in Shift_JIS, and up to a whole
// character's four in UTF-8 (a one-column character past the BMP).
inline int textFieldBytes(TextCode code, int columns) {
  return (code == TextCode::kUtf8 ? int(kTextCharMax) : 1) * columns + 1;
}

// --- Walking from the start, as the byte classifier reads ---------------

enum : int { kTextSingle = 0, kTextFirst = 1, kTextSecond = 2 };

// Where a walk over a text stands: what the last byte was.
struct TextWalk {
  int kind;      // kTextSingle, kTextFirst, kTextSecond
  int left = 0;  // UTF-8: the trails the last lead still claims
};

// The walk over one more byte, b. After a lead (by the byte range) a trail
// (by the byte range) is its second byte; any other byte breaks the pair
// and is read afresh as a character of its own. In UTF-8 a lead is
// kTextFirst and each trail it claims kTextSecond (its later bytes too).
void textWalkByte(TextCode code, TextWalk* w, uint8_t b);

// What the byte at index is, walked from s: kTextSingle, kTextFirst or
// kTextSecond.
int textByteKind(TextCode code, const char* s, size_t index);

// The start of the character before position at (0 stays 0), and the
// position after the character at at (the NUL's own position stays), in a
// NUL-terminated text walked from its start (UTF-8 needs no walk: its
// characters are known from their own bytes).
size_t textPrevChar(TextCode code, const char* s, size_t at);
size_t textNextChar(TextCode code, const char* s, size_t at);

// Whether p starts a character, given that sync (at or before p) does, as
// a text is stepped from sync with leads read by their byte range, each
// taking the byte after it: the leads right before p pair up from the last
// byte that cannot lead, so p is a second byte when they are odd. In
// UTF-8, p is inside a character when a well-formed one starts before it
// (not before sync) and reaches past it.
bool textStartsChar(TextCode code, const unsigned char* sync, const unsigned char* p);

// --- Conversion ----------------------------------------------------------

// The character at s (n >= 1 bytes there) as a code point into *cp and its
// length; bytes that are no character give kTextNoChar and take one byte
// (a lead with a bad trail only the lead, so the trail is read again).
size_t textDecodeChar(TextCode code, const uint8_t* s, size_t n, uint32_t* cp);

// The code's form of cp into out; its bytes, 0 when the code has none.
size_t textEncodeChar(TextCode code, uint32_t cp, uint8_t out[kTextCharMax]);
