// Input character sets: which set a page is in (byte-order mark, the meta
// prescan, a check of the bytes, the detector library, then Shift_JIS) and
// the conversion of the page to UTF-8 for the parser. Conversion never
// stops at a bad byte: what cannot be read becomes U+FFFD and the rest goes on.
#pragma once
#include <cstddef>
#include <string>

enum class Charset { Utf8, Cp932, EucJp, Iso2022Jp, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Other };

struct CharsetChoice {
  Charset kind = Charset::Cp932;
  std::string name;   // iconv name for Other, else the canonical label
  size_t bomLength = 0;
  const char* source = "default";  // bom, meta, bytes, detector, default
};

// Maps a label from a page or the detector ("shift_jis", "x-sjis", "EUC-JP",
// "windows-1252") to a set; false when the label means nothing to us.
bool charsetFromLabel(const std::string& label, CharsetChoice* out);

// The charset named by <meta charset> or <meta http-equiv> in the first
// bytes of the page, as its raw label; empty when there is none.
std::string prescanMeta(const char* data, size_t len);

// True when the bytes read cleanly in the set (Japanese sets and UTF-8;
// Other and UTF-16 always count as clean).
bool bytesAgree(Charset kind, const char* data, size_t len);

// The full decision for one page.
CharsetChoice chooseCharset(const char* data, size_t len);

// The decision for a plain text, from its first bytes and the charset its
// Content-Type declared (empty when none): a byte-order mark (UTF-32's
// too), else the places of its NUL bytes (UTF-16 and UTF-32 without a
// mark), else the declaration, which yields only to bytes plainly of another Japanese
// set, else the bytes and the detector; a text of ASCII alone, or of
// bytes nothing else reads, is Shift_JIS. No meta prescan: a text's "<meta"
// is text.
CharsetChoice chooseTextCharset(const char* data, size_t len, const std::string& declared);

// Converts the page (after its byte-order mark) to UTF-8 the parser may
// read: bad bytes as U+FFFD, stray NULs left out, and the codes of the
// link marks' placeholders (U+10FFF0 to U+10FFFD) as U+FFFD, so a page
// cannot forge a mark. Returns 0, or -1 when there is no memory or no
// converter for the set.
int decodeToUtf8(const CharsetChoice& cs, const char* data, size_t len, std::string* out);

// True when decodeToUtf8 gives the bytes as they stand (UTF-8 without a
// byte-order mark, nothing to clean): the page may be taken as its UTF-8
// in place of a copy.
bool decodesAsItIs(const CharsetChoice& cs, const char* data, size_t len);
