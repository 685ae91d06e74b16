// Nearest forms are written as UTF-8 here and encoded once per use.
#include "companions/moji/textcode.h"

#include <algorithm>
#include <iterator>

#include "companions/moji/style_bytes.h"
#include "platform/cp932.h"
#include "platform/utf8.h"

// Converts UTF-8 text into the layout's code, then measures or cuts the result in columns.
// inLayoutCode serves both codes: Shift_JIS goes through toCp932, which hands one decoded
// character at a time to appendCp932, while UTF-8 is copied less its control characters. Both
// paths step with readUtf8, which advances at least one byte, so broken input cannot stall a loop.
// layoutColumns and layoutCut expect text already converted with the same LayoutCode.
const char kGeta[3] = "\x81\xAC";  // 〓 in CP932

namespace {

struct Near {
  uint32_t cp;
  const char* form;  // UTF-8, every character of it in CP932
};

// Sorted by code point.
const Near kNear[] = {
    {0x00A0, " "},   {0x00A1, "!"},    {0x00A2, "￠"},   {0x00A3, "￡"},   {0x00A5, "￥"},
    {0x00A6, "￤"},  {0x00A9, "(C)"},  {0x00AA, "a"},    {0x00AB, "<<"},   {0x00AC, "￢"},
    {0x00AD, ""},    {0x00AE, "(R)"},  {0x00AF, "￣"},   {0x00B2, "2"},    {0x00B3, "3"},
    {0x00B5, "μ"},   {0x00B7, "・"},   {0x00B8, ","},    {0x00B9, "1"},    {0x00BA, "o"},
    {0x00BB, ">>"},  {0x00BC, "1/4"},  {0x00BD, "1/2"},  {0x00BE, "3/4"},  {0x00BF, "?"},
    {0x00C6, "AE"},  {0x00DE, "Th"},   {0x00DF, "ss"},   {0x00E6, "ae"},   {0x00FE, "th"},
    {0x0132, "IJ"},  {0x0133, "ij"},   {0x0152, "OE"},   {0x0153, "oe"},   {0x02BC, "'"},
    {0x02C6, "^"},   {0x02DC, "~"},    {0x2002, " "},    {0x2003, " "},    {0x2004, " "},
    {0x2005, " "},   {0x2006, " "},    {0x2007, " "},    {0x2008, " "},    {0x2009, " "},
    {0x200A, " "},   {0x200B, ""},     {0x200C, ""},     {0x200D, ""},     {0x200E, ""},
    {0x200F, ""},    {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},
    {0x2014, "―"},   {0x2016, "∥"},    {0x201A, ","},    {0x201E, "\""},   {0x2022, "・"},
    {0x2023, "・"},  {0x2024, "."},    {0x2027, "・"},   {0x2028, " "},    {0x2029, " "},
    {0x202F, " "},   {0x2039, "<"},    {0x203A, ">"},    {0x203C, "!!"},   {0x2044, "/"},
    {0x205F, " "},   {0x2060, ""},     {0x20AC, "EUR"},  {0x2122, "TM"},   {0x2194, "<->"},
    {0x2212, "－"},  {0x2215, "／"},   {0x2219, "・"},   {0x2223, "｜"},   {0x2264, "≦"},
    {0x2265, "≧"},   {0x25AA, "■"},    {0x25AB, "□"},    {0x25B6, "＞"},   {0x25B8, "＞"},
    {0x25C0, "＜"},  {0x25C2, "＜"},   {0x2610, "□"},    {0x2611, "■"},    {0x2612, "■"},
    {0x2713, "レ"},  {0x2714, "レ"},   {0x2715, "×"},    {0x2716, "×"},    {0x2717, "×"},
    {0x2718, "×"},   {0x274C, "×"},    {0x27E8, "〈"},   {0x27E9, "〉"},   {0x301C, "～"},
    {0x30A0, "＝"},  {0xFEFF, ""},
};

// Base letters of Latin-1 (from U+00C0) and Latin Extended-A; '?' is a
// letter with a form of its own in kNear.
const char kLatin1[] = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
// Indexed by cp - 0x100, so order and count matter: U+0160 is index 96, the first letter of the
// third row, "S".
const char kLatinA[] =
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "Oo??RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1 == 65 && sizeof kLatinA == 129, "one letter per code point");

// Characters that vanish instead of becoming a geta mark: combining marks, variation selectors,
// tags and surrogates besides the controls. "e" followed by U+0301 thus comes out as a plain "e".
bool dropped(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x0300 && cp < 0x0370) ||
         (cp >= 0xFE00 && cp < 0xFE10) || (cp >= 0xE0000 && cp < 0xE1000) ||
         (cp >= 0xD800 && cp < 0xE000);
}

char baseLetter(uint32_t cp) {
  if (cp >= 0xC0 && cp < 0x100) return kLatin1[cp - 0xC0];
  if (cp >= 0x100 && cp < 0x180) return kLatinA[cp - 0x100];
  return 0;
}

// Encodes directly, not through appendCp932, so a form gets no second fallback: a character CP932
// lacked would be lost without a geta mark. An empty form appends nothing.
void appendForm(std::string* out, const char* utf8) {
  for (size_t i = 0, n = std::char_traits<char>::length(utf8); i < n;) {
    uint32_t cp;
    i += readUtf8(utf8 + i, n - i, &cp);
    uint8_t b[2];
    int k = cp932Encode(cp, b);
    out->append(reinterpret_cast<char*>(b), k);
  }
}

}  // namespace

size_t readUtf8(const char* s, size_t n, uint32_t* cp) {
  size_t length = utf8Decode(reinterpret_cast<const unsigned char*>(s), n, cp);
  return length ? length : 1;
}

// Tries the exact character first, then dropping, kNear, the base letter and last the geta mark.
// U+00E9, if CP932 and kNear both lack it, takes kLatin1[41], "e".
void appendCp932(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    // Tabs and line breaks are dropped here too, so line structure must be handled outside this
    // conversion.
    if (cp >= 0x20 && cp != 0x7F) out->push_back(static_cast<char>(cp));
    return;
  }
  uint8_t b[2];
  if (int n = cp932Encode(cp, b)) {
    out->append(reinterpret_cast<char*>(b), n);
    return;
  }
  if (dropped(cp)) return;
  // The binary search relies on kNear staying sorted; a misplaced entry could be missed.
  auto it = std::lower_bound(std::begin(kNear), std::end(kNear), cp,
                             [](const Near& n, uint32_t c) { return n.cp < c; });
  if (it != std::end(kNear) && it->cp == cp) return appendForm(out, it->form);
  if (char base = baseLetter(cp); base && base != '?') {
    out->push_back(base);
    return;
  }
  out->append(kGeta, 2);
}

std::string toCp932(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    i += readUtf8(utf8.data() + i, utf8.size() - i, &cp);
    appendCp932(&out, cp);
  }
  return out;
}

size_t layoutColumns(const LayoutCode& layout, const char* s, size_t n) {
  if (layout.code == TextCode::kShiftJis) return layout.styled ? n - styleBytesIn(s, n) : n;
  size_t columns = 0;
  for (size_t i = 0, len; i < n; i += len) {
    if (layout.styled && isStyleByte(uint8_t(s[i]))) {
      len = 1;
      // The loop header still adds len, so it must be set to 1 before this.
      continue;
    }
    len = textStepLength(layout.code, s + i, n - i);
    columns += size_t(textCharWidth(layout.code, s + i, len, layout.ambiguousWide));
  }
  return columns;
}

// cut trails the scan and moves only when a character fits. With 3 columns and two double-width
// characters, the second brings used to 4, so the cut stays after the first.
size_t layoutCut(const LayoutCode& layout, const std::string& s, size_t columns) {
  size_t cut = 0, used = 0;
  for (size_t i = 0, len; i < s.size(); i += len) {
    // A run's close stays with the text before it; an opener goes with
    // the character after it.
    if (layout.styled && isStyleByte(uint8_t(s[i]))) {
      len = 1;
      // cut == i means nothing lies between the kept text and this close. For "ab", a close and
      // "c" in 2 columns, cut goes from 2 to 3; after a pending opener it would stay at 2.
      if (uint8_t(s[i]) == kStyleClose && cut == i) cut = i + 1;
      continue;
    }
    len = textStepLength(layout.code, s.data() + i, s.size() - i);
    used += size_t(textCharWidth(layout.code, s.data() + i, len, layout.ambiguousWide));
    if (used > columns) break;
    cut = i + len;
  }
  return cut;
}

std::string inLayoutCode(const LayoutCode& layout, const std::string& utf8) {
  if (layout.code == TextCode::kShiftJis) return toCp932(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0, len; i < utf8.size(); i += len) {
    uint32_t cp;
    len = readUtf8(utf8.data() + i, utf8.size() - i, &cp);
    // A valid one-byte character is below 0x80, so this catches only failed reads; a real U+FFFD
    // takes three bytes and is copied below. Each bad byte grows to three, so the output can
    // outgrow the reserve.
    if (len == 1 && uint8_t(utf8[i]) >= 0x80) out += "\xEF\xBF\xBD";  // a byte that is no character
    else if (!isControl(cp)) out.append(utf8, i, len);
  }
  return out;
}
