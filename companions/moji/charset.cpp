// Character set choice and conversion to UTF-8.
#include "companions/moji/charset.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>

#include "common/bytes.h"
#include "companions/moji/recode.h"
#include "platform/cp932.h"
#include "platform/text_code.h"
#include "platform/utf8.h"

namespace {

// How much of the page the checks and the detector look at: enough to
// judge, cheap on a 100 MB page.
constexpr size_t kPrescanBytes = 4096;
constexpr size_t kCheckBytes = 1 << 20;
constexpr size_t kDetectBytes = 64 * 1024;

struct Label {
  const char* name;
  Charset kind;
  const char* iconvName;
};

// Labels seen on Japanese and Western pages, lower case.
const Label kLabels[] = {
    {"utf-8", Charset::Utf8, "UTF-8"},          {"utf8", Charset::Utf8, "UTF-8"},
    {"unicode-1-1-utf-8", Charset::Utf8, "UTF-8"},
    {"shift_jis", Charset::Cp932, "CP932"},     {"shift-jis", Charset::Cp932, "CP932"},
    {"sjis", Charset::Cp932, "CP932"},          {"x-sjis", Charset::Cp932, "CP932"},
    {"windows-31j", Charset::Cp932, "CP932"},   {"cp932", Charset::Cp932, "CP932"},
    {"ms_kanji", Charset::Cp932, "CP932"},      {"csshiftjis", Charset::Cp932, "CP932"},
    {"x-ms-cp932", Charset::Cp932, "CP932"},    {"ms932", Charset::Cp932, "CP932"},
    {"euc-jp", Charset::EucJp, "EUC-JP-MS"},    {"x-euc-jp", Charset::EucJp, "EUC-JP-MS"},
    {"eucjp", Charset::EucJp, "EUC-JP-MS"},     {"cseucpkdfmtjapanese", Charset::EucJp, "EUC-JP-MS"},
    {"iso-2022-jp", Charset::Iso2022Jp, "ISO-2022-JP-3"},
    {"csiso2022jp", Charset::Iso2022Jp, "ISO-2022-JP-3"},
    {"utf-16le", Charset::Utf16Le, "UTF-16LE"}, {"utf-16be", Charset::Utf16Be, "UTF-16BE"},
    {"utf-16", Charset::Utf16Le, "UTF-16LE"},
    // The web reads these labels as windows-1252.
    {"iso-8859-1", Charset::Other, "WINDOWS-1252"}, {"latin1", Charset::Other, "WINDOWS-1252"},
    {"us-ascii", Charset::Other, "WINDOWS-1252"},   {"ascii", Charset::Other, "WINDOWS-1252"},
    {"windows-1252", Charset::Other, "WINDOWS-1252"},
};

std::string lower(std::string s) {
  for (char& c : s) c = asciiLower(c);
  return s;
}

std::string trimLabel(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '"' || s[b] == '\'')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '"' || s[e - 1] == '\'')) --e;
  return s.substr(b, e - b);
}

bool iconvKnows(const std::string& name) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

bool charsetFromLabel(const std::string& raw, CharsetChoice* out) {
  std::string label = lower(trimLabel(raw));
  if (label.empty()) return false;
  for (const Label& l : kLabels) {
    if (label == l.name) {
      out->kind = l.kind;
      out->name = l.iconvName;
      return true;
    }
  }
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
      return false;
  if (!iconvKnows(label)) return false;
  out->kind = Charset::Other;
  out->name = label;
  return true;
}

// ---- meta prescan -------------------------------------------------------

namespace {

struct Cursor {
  const char* p;
  const char* end;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/'; }

bool startsWithCi(const char* p, const char* end, const char* word) {
  for (; *word; ++word, ++p)
    if (p >= end || lower(std::string(1, *p))[0] != *word) return false;
  return true;
}

// Reads one attribute (name and value) inside a tag; false at the tag end.
bool readAttribute(Cursor& c, std::string* name, std::string* value) {
  while (c.p < c.end && isSpace(*c.p)) ++c.p;
  if (c.p >= c.end || *c.p == '>') return false;
  name->clear();
  value->clear();
  while (c.p < c.end && !isSpace(*c.p) && *c.p != '=' && *c.p != '>') name->push_back(*c.p++);
  while (c.p < c.end && (*c.p == ' ' || *c.p == '\t' || *c.p == '\n' || *c.p == '\r')) ++c.p;
  if (c.p >= c.end || *c.p != '=') return true;
  ++c.p;
  while (c.p < c.end && (*c.p == ' ' || *c.p == '\t' || *c.p == '\n' || *c.p == '\r')) ++c.p;
  if (c.p < c.end && (*c.p == '"' || *c.p == '\'')) {
    char q = *c.p++;
    while (c.p < c.end && *c.p != q) value->push_back(*c.p++);
    if (c.p < c.end) ++c.p;
  } else {
    while (c.p < c.end && !isSpace(*c.p) && *c.p != '>') value->push_back(*c.p++);
  }
  *name = lower(*name);
  return true;
}

// The charset=... part of a Content-Type value.
std::string charsetInContent(const std::string& content) {
  std::string l = lower(content);
  size_t at = l.find("charset");
  if (at == std::string::npos) return "";
  at += 7;
  while (at < l.size() && (l[at] == ' ' || l[at] == '\t')) ++at;
  if (at >= l.size() || l[at] != '=') return "";
  ++at;
  while (at < l.size() && (l[at] == ' ' || l[at] == '"' || l[at] == '\'')) ++at;
  size_t e = at;
  while (e < l.size() && l[e] != ';' && l[e] != ' ' && l[e] != '"' && l[e] != '\'') ++e;
  return content.substr(at, e - at);
}

std::string metaCharset(Cursor& c) {
  std::string name, value, charset, content;
  bool httpEquiv = false;
  while (readAttribute(c, &name, &value)) {
    if (name == "charset" && charset.empty()) charset = value;
    else if (name == "http-equiv") httpEquiv = lower(trimLabel(value)) == "content-type";
    else if (name == "content") content = value;
  }
  if (!charset.empty()) return charset;
  return httpEquiv ? charsetInContent(content) : "";
}

const char* skipPast(const char* p, const char* end, const char* what) {
  size_t n = std::strlen(what);
  for (; p + n <= end; ++p)
    if (std::memcmp(p, what, n) == 0) return p + n;
  return end;
}

// An ISO-2022-JP double-byte run: from ESC $ to the next ESC (.
const char* skipEscapeRun(const char* p, const char* end) {
  for (p += 2; p < end; ++p)
    if (p[0] == 0x1B && p + 1 < end && p[1] == '(') return p + 2;
  return end;
}

}  // namespace

std::string prescanMeta(const char* data, size_t len) {
  Cursor c{data, data + (len < kPrescanBytes ? len : kPrescanBytes)};
  while (c.p < c.end) {
    if (*c.p == 0x1B && c.p + 1 < c.end && c.p[1] == '$') {
      c.p = skipEscapeRun(c.p, c.end);
    } else if (startsWithCi(c.p, c.end, "<!--")) {
      c.p = skipPast(c.p + 2, c.end, "-->");
    } else if (startsWithCi(c.p, c.end, "<meta") && c.p + 5 < c.end && isSpace(c.p[5])) {
      c.p += 5;
      std::string found = metaCharset(c);
      if (!found.empty()) return found;
    } else {
      ++c.p;
    }
  }
  return "";
}

// ---- byte checks --------------------------------------------------------

namespace {

struct Tally {
  size_t chars = 0;   // multi-byte characters read cleanly
  size_t errors = 0;
  bool escapes = false;
};

// The length of the well-formed UTF-8 sequence at s, 0 for an ill-formed
// one. Three-byte sequences (kana, kanji) are checked in place.
size_t utf8Length(const unsigned char* s, size_t n) {
  if (n >= 3 && (s[0] & 0xF0) == 0xE0 && (s[2] & 0xC0) == 0x80) {
    unsigned char low = s[0] == 0xE0 ? 0xA0 : 0x80, high = s[0] == 0xED ? 0x9F : 0xBF;
    return s[1] >= low && s[1] <= high ? 3 : 0;
  }
  uint32_t cp;
  return utf8Decode(s, n, &cp);
}

// The run of bytes below 0x80 at s, eight at a time.
size_t asciiRun(const unsigned char* s, size_t n) {
  constexpr uint64_t kHighs = 0x8080808080808080u;
  size_t i = 0;
  for (uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, s + i, 8);
    if (w & kHighs) break;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

Tally tallyUtf8(const unsigned char* s, size_t n) {
  Tally t;
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      i += asciiRun(s + i, n - i);
      continue;
    }
    size_t l = utf8Length(s + i, n - i);
    if (l == 0) { ++t.errors; ++i; } else { ++t.chars; i += l; }
  }
  return t;
}

Tally tallyCp932(const unsigned char* s, size_t n) {
  Tally t;
  for (size_t i = 0; i < n;) {
    size_t l = textValidLength(TextCode::kShiftJis, s + i, n - i);
    if (l == 0) {
      ++t.errors;
      ++i;
      continue;
    }
    if (l > 1) ++t.chars;
    i += l;
  }
  return t;
}

bool eucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

Tally tallyEucJp(const unsigned char* s, size_t n) {
  Tally t;
  for (size_t i = 0; i < n;) {
    unsigned char b = s[i];
    if (b < 0x80) { ++i; continue; }
    if (eucByte(b) && i + 1 < n && eucByte(s[i + 1])) { ++t.chars; i += 2; continue; }
    if (b == 0x8E && i + 1 < n && s[i + 1] >= 0xA1 && s[i + 1] <= 0xDF) { ++t.chars; i += 2; continue; }
    if (b == 0x8F && i + 2 < n && eucByte(s[i + 1]) && eucByte(s[i + 2])) { ++t.chars; i += 3; continue; }
    ++t.errors;
    ++i;
  }
  return t;
}

Tally tallyIso2022(const unsigned char* s, size_t n) {
  Tally t;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 0x80) ++t.errors;
    if (s[i] == 0x1B && i + 2 < n && (s[i + 1] == '$' || (s[i + 1] == '(' && (s[i + 2] == 'J' || s[i + 2] == 'I')))) {
      t.escapes = true;
      ++t.chars;
    }
  }
  return t;
}

// Clean enough: a stray byte or two (a page cut off mid-character, one
// pasted symbol) does not outvote thousands of good characters.
bool clean(const Tally& t) { return t.errors * 200 <= t.chars; }

Tally tally(Charset kind, const char* data, size_t len) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  size_t n = len < kCheckBytes ? len : kCheckBytes;
  switch (kind) {
    case Charset::Utf8: return tallyUtf8(s, n);
    case Charset::Cp932: return tallyCp932(s, n);
    case Charset::EucJp: return tallyEucJp(s, n);
    case Charset::Iso2022Jp: return tallyIso2022(s, n);
    default: return Tally{};
  }
}

bool hasHighBytes(const char* data, size_t len) {
  size_t n = len < kCheckBytes ? len : kCheckBytes;
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(data[i]) >= 0x80) return true;
  return false;
}

std::string detect(const char* data, size_t len) {
  uchardet_t ud = uchardet_new();
  if (!ud) return "";
  uchardet_handle_data(ud, data, len < kDetectBytes ? len : kDetectBytes);
  uchardet_data_end(ud);
  std::string name = uchardet_get_charset(ud);
  uchardet_delete(ud);
  return name;
}

CharsetChoice make(Charset kind, const char* source) {
  CharsetChoice c;
  const char* names[] = {"UTF-8",    "CP932",    "EUC-JP-MS", "ISO-2022-JP-3", "UTF-16LE",
                         "UTF-16BE", "UTF-32LE", "UTF-32BE",  ""};
  static_assert(std::size(names) == size_t(Charset::Other) + 1, "a name for every set");
  c.kind = kind;
  c.name = names[static_cast<int>(kind)];
  c.source = source;
  return c;
}

// A page's mark is UTF-8's or UTF-16's, as browsers read them (UTF-32's
// reads as UTF-16's); a text also knows UTF-32's, before UTF-16's, whose
// little-endian mark starts it.
bool bom(const unsigned char* s, size_t n, CharsetChoice* out, bool utf32 = false) {
  if (utf32 && n >= 4 && ((s[0] == 0xFF && s[1] == 0xFE && s[2] == 0 && s[3] == 0) ||
                          (s[0] == 0 && s[1] == 0 && s[2] == 0xFE && s[3] == 0xFF))) {
    *out = make(s[0] == 0xFF ? Charset::Utf32Le : Charset::Utf32Be, "bom");
    out->bomLength = 4;
  } else if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
    *out = make(Charset::Utf8, "bom");
    out->bomLength = 3;
  } else if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) {
    *out = make(Charset::Utf16Le, "bom");
    out->bomLength = 2;
  } else if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) {
    *out = make(Charset::Utf16Be, "bom");
    out->bomLength = 2;
  } else {
    return false;
  }
  return true;
}

// ---- wide sets without a mark: where their NULs stand
//
// A text in a byte-based set holds no NUL. UTF-16 holds one in every
// character below U+0100 (line ends, blanks, digits), always on the same
// side of the unit; UTF-32 holds one or more in every character, its top
// byte always. Those places tell the set and its byte order.

// Code points of the planes in use: the BMP, the next three, and 14 to 16.
// Planes 4 to 13 hold nothing, so a UTF-16 text of one letter and a line
// end after another does not read as UTF-32 of such code points.
bool planeInUse(uint32_t cp) { return cp <= 0x3FFFF || (cp >= 0xE0000 && cp <= 0x10FFFF); }

// Every unit a code point of a plane in use (no surrogate), at least one
// not NUL. A cut unit at the end is not looked at.
bool readsAsUtf32(const unsigned char* s, size_t n, bool little) {
  bool any = false;
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const unsigned char* u = s + i;
    uint32_t cp = little ? u[0] | u[1] << 8 | u[2] << 16 | uint32_t(u[3]) << 24
                         : uint32_t(u[0]) << 24 | u[1] << 16 | u[2] << 8 | u[3];
    if (!planeInUse(cp) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    any = any || cp != 0;
  }
  return any;
}

// A unit in a thousand with its NUL on the high side (a line end in
// every line of 500 characters), and at least four: stray NULs in a text
// of another set are never so many, and a run of NULs (padding) gives at
// most one such unit, at its start.
constexpr size_t kWideUnitsPer = 1000;
constexpr size_t kWideUnitsMin = 4;

// Units below U+0100 read in the byte order (low byte not NUL, high NUL)
// outnumber by far those read the other way round (a Japanese character
// ending in 00, U+3000 or U+4E00), and the surrogates pair up.
bool readsAsUtf16(const unsigned char* s, size_t n, bool little) {
  size_t units = n / 2, narrow = 0, mirrored = 0;
  bool pending = false;  // a high surrogate waits for its low one
  for (size_t i = 0; i < units; ++i) {
    unsigned hi = s[2 * i + (little ? 1 : 0)], lo = s[2 * i + (little ? 0 : 1)];
    narrow += hi == 0 && lo != 0;
    mirrored += lo == 0 && hi != 0;
    bool high = hi >= 0xD8 && hi <= 0xDB, low = hi >= 0xDC && hi <= 0xDF;
    if (low != pending) return false;
    pending = high;
  }
  return narrow >= kWideUnitsMin && narrow * kWideUnitsPer >= units && narrow > 4 * mirrored;
}

bool byNuls(const char* data, size_t len, CharsetChoice* out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  if (!std::memchr(data, 0, len)) return false;
  for (Charset k : {Charset::Utf32Le, Charset::Utf32Be, Charset::Utf16Le, Charset::Utf16Be}) {
    bool little = k == Charset::Utf32Le || k == Charset::Utf16Le;
    bool wide = k == Charset::Utf32Le || k == Charset::Utf32Be;
    if (wide ? readsAsUtf32(s, len, little) : readsAsUtf16(s, len, little)) {
      *out = make(k, "bytes");
      return true;
    }
  }
  return false;
}

// The Japanese set the bytes read cleanly in, when they plainly are one.
bool byBytes(const char* data, size_t len, CharsetChoice* out) {
  Tally iso = tally(Charset::Iso2022Jp, data, len);
  if (iso.escapes && iso.errors == 0) {
    *out = make(Charset::Iso2022Jp, "bytes");
    return true;
  }
  if (!hasHighBytes(data, len)) return false;
  Tally u = tally(Charset::Utf8, data, len);
  if (u.chars > 0 && clean(u)) {
    *out = make(Charset::Utf8, "bytes");
    return true;
  }
  return false;
}

// Enough clean characters and not one error: the bytes are this set.
constexpr size_t kPlainChars = 8;

bool plainlyIs(Charset kind, const char* data, size_t len) {
  Tally t = tally(kind, data, len);
  return t.errors == 0 && t.chars >= (kind == Charset::Iso2022Jp ? 1 : kPlainChars);
}

bool plainly(const char* data, size_t len, Charset besides, CharsetChoice* out) {
  const Charset order[] = {Charset::Iso2022Jp, Charset::Utf8, Charset::EucJp, Charset::Cp932};
  for (Charset k : order) {
    if (k == besides || !plainlyIs(k, data, len)) continue;
    // EUC-JP bytes read as Shift_JIS too; the detector tells them apart.
    if (k == Charset::EucJp && plainlyIs(Charset::Cp932, data, len)) {
      CharsetChoice d;
      if (charsetFromLabel(detect(data, len), &d) && d.kind == Charset::Cp932 && besides != Charset::Cp932)
        k = Charset::Cp932;
    }
    *out = make(k, "bytes");
    return true;
  }
  return false;
}

CharsetChoice byDetector(const char* data, size_t len) {
  std::string found = detect(data, len);
  CharsetChoice d;
  bool known = charsetFromLabel(found, &d);
  bool sjis = clean(tally(Charset::Cp932, data, len));
  bool euc = clean(tally(Charset::EucJp, data, len));
  if (known && d.kind == Charset::Cp932 && sjis) return make(Charset::Cp932, "detector");
  if (known && d.kind == Charset::EucJp && euc) return make(Charset::EucJp, "detector");
  // EUC-JP text often reads as (odd) Shift_JIS too, never the other way.
  if (euc) return make(Charset::EucJp, "bytes");
  if (sjis) return make(Charset::Cp932, "bytes");
  if (known && d.kind == Charset::Other) {
    d.source = "detector";
    return d;
  }
  return make(Charset::Cp932, "default");
}

}  // namespace

bool bytesAgree(Charset kind, const char* data, size_t len) {
  Tally t = tally(kind, data, len);
  if (kind == Charset::Iso2022Jp) return t.errors == 0;
  return clean(t);
}

CharsetChoice chooseCharset(const char* data, size_t len) {
  CharsetChoice c;
  if (bom(reinterpret_cast<const unsigned char*>(data), len, &c)) return c;
  CharsetChoice declared;
  bool have = charsetFromLabel(prescanMeta(data, len), &declared);
  // A meta tag cannot name UTF-16: the page it stands in is ASCII-based.
  if (have && (declared.kind == Charset::Utf16Le || declared.kind == Charset::Utf16Be))
    declared = make(Charset::Utf8, "meta");
  declared.source = "meta";
  if (have && declared.kind != Charset::Other) {
    if (bytesAgree(declared.kind, data, len)) return declared;
    // Wrong declarations give way only to bytes that plainly are another set.
    if (plainly(data, len, declared.kind, &c)) return c;
    return declared;
  }
  if (byBytes(data, len, &c)) return c;
  if (have) {
    CharsetChoice d = byDetector(data, len);
    if ((d.kind == Charset::Cp932 || d.kind == Charset::EucJp) && plainly(data, len, Charset::Other, &c)) return d;
    return declared;
  }
  if (!hasHighBytes(data, len)) return make(Charset::Utf8, "default");
  return byDetector(data, len);
}

CharsetChoice chooseTextCharset(const char* data, size_t len, const std::string& label) {
  CharsetChoice c;
  if (bom(reinterpret_cast<const unsigned char*>(data), len, &c, true)) return c;
  // No byte-based set has NULs where these do: they outweigh a label.
  if (byNuls(data, len, &c)) return c;
  CharsetChoice declared;
  if (charsetFromLabel(label, &declared)) {
    declared.source = "header";
    if (declared.kind == Charset::Utf16Le || declared.kind == Charset::Utf16Be) return declared;
    // A Western label on Japanese bytes is the server's default, not the text's.
    bool checkable = declared.kind != Charset::Other;
    if (checkable && bytesAgree(declared.kind, data, len)) return declared;
    if (plainly(data, len, declared.kind, &c)) return c;
    return declared;
  }
  if (byBytes(data, len, &c)) return c;
  if (!hasHighBytes(data, len)) return make(Charset::Cp932, "default");
  return byDetector(data, len);
}

// ---- conversion ---------------------------------------------------------

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

void putUtf8(std::string* out, uint32_t cp) {
  char b[4];
  out->append(b, size_t(utf8Encode(cp, b)));
}

// Bytes 01-7F only, eight at a time: the run of plain ASCII at s.
size_t plainAsciiRun(const unsigned char* s, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  size_t i = 0;
  for (uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, s + i, 8);
    if ((w | ((w - kOnes) & ~w)) & kHighs) break;  // a high bit or a NUL
  }
  while (i < n && s[i] - 1u < 0x7Fu) ++i;
  return i;
}

// U+10FFF0 to U+10FFFD, the codes the link marks' placeholders use.
bool placeholderCode(const unsigned char* s, size_t l) {
  return l == 4 && s[0] == 0xF4 && s[1] == 0x8F && s[2] == 0xBF && s[3] >= 0xB0 && s[3] <= 0xBD;
}

// The length of the start of the UTF-8 text that reads as it stands:
// well-formed, no NUL, no placeholder code.
size_t cleanUtf8Prefix(const unsigned char* s, size_t len) {
  for (size_t i = 0; i < len;) {
    i += plainAsciiRun(s + i, len - i);
    if (i == len) break;
    size_t l = s[i] ? utf8Length(s + i, len - i) : 0;
    if (!l || placeholderCode(s + i, l)) return i;
    i += l;
  }
  return len;
}

// Appends UTF-8 text the parser may read: a bad sequence becomes U+FFFD,
// a stray NUL is left out (in an attribute as in text, where the parser
// would make it U+FFFD; other control bytes stay visible as U+FFFD), and
// the placeholder codes become U+FFFD, so only placeMarks makes them.
void cleanUtf8(const char* data, size_t len, std::string* out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < len;) {
    size_t clean = cleanUtf8Prefix(s + i, len - i);
    out->append(data + i, clean);
    i += clean;
    if (i == len) break;
    size_t l = s[i] ? utf8Length(s + i, len - i) : 1;
    if (s[i]) out->append(kReplacement, 3);
    i += !s[i] ? 1 : l ? l : utf8BadLength(s + i, len - i);
  }
}

void fromCp932(const char* data, size_t len, std::string* out) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(data);
  for (size_t i = 0; i < len;) {
    if (size_t n = plainAsciiRun(s + i, len - i)) {
      out->append(data + i, n);
      i += n;
      continue;
    }
    if (s[i] == 0) {
      ++i;
      continue;
    }
    uint32_t cp;
    i += cp932Decode(s + i, len - i, &cp);
    if (cp == kCp932None) out->append(kReplacement, 3);
    else putUtf8(out, cp);
  }
}

// iconv in a loop: a byte it cannot read becomes U+FFFD and the
// conversion goes on after it.
int withIconv(const std::string& name, const char* data, size_t len, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1) && name == "ISO-2022-JP-3") cd = iconv_open("UTF-8", "ISO-2022-JP-2");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  Recoding how{kReplacement};
  how.clean = cleanUtf8;
  recode(cd, data, len, how, out);
  iconv_close(cd);
  return 0;
}

}  // namespace

int decodeToUtf8(const CharsetChoice& cs, const char* data, size_t len, std::string* out) {
  data += cs.bomLength;
  len -= cs.bomLength;
  out->clear();
  out->reserve(cs.kind == Charset::Utf8 ? len + 16 : len + len / 2 + 16);
  switch (cs.kind) {
    case Charset::Utf8: cleanUtf8(data, len, out); return 0;
    case Charset::Cp932: fromCp932(data, len, out); return 0;
    default: return withIconv(cs.name, data, len, out);
  }
}

bool decodesAsItIs(const CharsetChoice& cs, const char* data, size_t len) {
  return cs.kind == Charset::Utf8 && cs.bomLength == 0 &&
         cleanUtf8Prefix(reinterpret_cast<const unsigned char*>(data), len) == len;
}
