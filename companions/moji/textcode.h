// The code of moji's rendering and the measure of its text. In Shift_JIS
// (the default, and EUC-JP's layout) Unicode becomes the CP932 text we
// write: the character itself where CP932 has it, else the nearest CP932
// form for the common ones (dashes, quotes, spaces, accented Latin
// letters, symbols), else the geta mark, and a byte is a column. In UTF-8
// (/O2) every character stays as it is and takes its display width.
// Control characters are dropped in both, so no page can put an ESC into
// our output.
#pragma once
#include <cstdint>
#include <string>

#include "platform/text_code.h"

// The code the rendering is written in, and how its text is measured.
struct LayoutCode {
  TextCode code = TextCode::kShiftJis;
  bool ambiguousWide = false;  // UTF-8: East Asian Ambiguous characters take two columns
  // The lines carry the style bytes of screen attributes (style_bytes.h),
  // which take no column: a cut keeps the closes right after its last
  // character and no opener after it.
  bool styled = false;
};

// The columns of n bytes of text in the layout's code.
size_t layoutColumns(const LayoutCode& layout, const char* s, size_t n);
inline size_t layoutColumns(const LayoutCode& layout, const std::string& s) {
  return layoutColumns(layout, s.data(), s.size());
}

// The bytes of s (in the layout's code) that fit in columns without
// ending inside a character.
size_t layoutCut(const LayoutCode& layout, const std::string& s, size_t columns);

// UTF-8 text in the layout's code: CP932 as toCp932 makes it, or the
// UTF-8 itself less its control characters.
std::string inLayoutCode(const LayoutCode& layout, const std::string& utf8);

// The columns UTF-8 text takes once in the layout's code.
inline size_t utf8Columns(const LayoutCode& layout, const std::string& utf8) {
  return layoutColumns(layout, inLayoutCode(layout, utf8));
}

// A control character (C0, DEL, C1), which never reaches the rendering.
inline bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// Appends the CP932 form of cp to out.
void appendCp932(std::string* out, uint32_t cp);

// Reads one UTF-8 character at s (n >= 1 bytes); returns its length (at
// least 1) and sets *cp (U+FFFD for a bad sequence, which takes one byte).
size_t readUtf8(const char* s, size_t n, uint32_t* cp);

// UTF-8 text as CP932 (for attribute texts: alt, value, title).
std::string toCp932(const std::string& utf8);

// The geta mark, for characters CP932 cannot show.
extern const char kGeta[3];
