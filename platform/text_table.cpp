// The conversion of the programs' text tables from UTF-8 to the host's code.
#include "platform/text_table.h"

#include <cstdint>
#include <cstring>

#include "platform/cp932.h"
#include "platform/utf8.h"

namespace {

// The code point of the UTF-8 sequence at s (NUL-terminated), and its
// length in *used; a broken sequence gives '?' for the bytes it spans.
uint32_t decodeUtf8(const unsigned char* s, int* used) {
  // Counts the bytes up to the NUL, four at most, so the decoder is never offered bytes beyond the
  // end of the text.
  size_t n = 1;
  while (n < 4 && s[n - 1] && s[n]) ++n;
  uint32_t cp;
  size_t length = utf8Decode(s, n, &cp);
  *used = int(length ? length : utf8BadLength(s, n));
  return length ? cp : '?';
}

}  // namespace

size_t utf8ToCp932(const char* utf8, char* out, size_t size) {
  if (size == 0) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  size_t n = 0;
  while (*s) {
    int used = 1;
    uint8_t bytes[2];
    int len = cp932Encode(decodeUtf8(s, &used), bytes);
    if (len == 0) {
      bytes[0] = '?';
      len = 1;
    }
    // Stopping at equality keeps a byte for the terminator, and a double-byte character goes in
    // whole or not at all: with size 4 and 2 bytes written, another pair is left out.
    if (n + len >= size) break;
    for (int i = 0; i < len; ++i) out[n++] = char(bytes[i]);
    s += used;
  }
  out[n] = '\0';
  return n;
}

size_t utf8ToHostText(const char* utf8, char* out, size_t size) {
  if (hostTextCode() != TextCode::kUtf8) return utf8ToCp932(utf8, out, size);
  if (size == 0) return 0;
  // One byte is held back for the terminator.
  size_t n = textCutLength(TextCode::kUtf8, utf8, size - 1);
  memcpy(out, utf8, n);
  out[n] = '\0';
  return n;
}

size_t cp932ToHostText(const char* sjis, char* out, size_t size) {
  if (size == 0) return 0;
  const size_t length = strlen(sjis);
  if (hostTextCode() != TextCode::kUtf8) {
    size_t n = textCutLength(TextCode::kShiftJis, sjis, size - 1);
    memcpy(out, sjis, n);
    out[n] = '\0';
    return n;
  }
  const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis);
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    uint32_t cp;
    // The decoder gets the count of bytes left, so a lead at the very end cannot draw in the
    // terminator as its trail.
    i += size_t(cp932Decode(s + i, length - i, &cp));
    char bytes[4];
    int len = cp == kCp932None ? 0 : utf8Encode(cp, bytes);
    if (len == 0) {
      bytes[0] = '?';
      len = 1;
    }
    if (n + size_t(len) >= size) break;
    memcpy(out + n, bytes, size_t(len));
    n += size_t(len);
  }
  out[n] = '\0';
  return n;
}

// The texts are packed one after another, each behind the last one's terminator, and texts points
// into bytes, so bytes must outlive it. The block needs the size textTableBytes gives; each row's
// room is its UTF-8 length plus one, enough for it uncut in either code.
void encodeTextRows(const TextRow* rows, size_t count, char* bytes, const char** texts) {
  for (size_t i = 0; i < count; ++i) {
    size_t room = std::char_traits<char>::length(rows[i].utf8) + 1;
    texts[i] = bytes;
    bytes += utf8ToHostText(rows[i].utf8, bytes, room) + 1;
  }
}

const char* findTextRow(const TextRow* rows, size_t count, const char* const* texts,
                        int number) {
  // Rows need no order; when two share a number, the first one wins.
  for (size_t i = 0; i < count; ++i)
    if (rows[i].number == number) return texts[i];
  return "";
}
