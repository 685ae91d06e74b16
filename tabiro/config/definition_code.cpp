// The code of a definition file, judged by walking it once in each
// reading: a reading that meets a byte it cannot place is not the code.
#include "tabiro/config/definition_code.h"

#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "platform/text_code.h"
#include "platform/utf8.h"

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr size_t kBomLength = sizeof kBom - 1;
// The most bytes one character takes in either reading (UTF-8's four),
// and the block a file is walked in.
enum { kCharMost = 4, kWalkBlock = 512 };

// The bytes of the well-formed character at s (n >= 1 there), 0 for none.
using CharCheck = size_t (*)(const uint8_t* s, size_t n);

size_t utf8Char(const uint8_t* s, size_t n) {
  uint32_t cp;
  return utf8Decode(s, n, &cp);
}

size_t shiftJisChar(const uint8_t* s, size_t n) { return textValidLength(TextCode::kShiftJis, s, n); }

bool wellFormed(const uint8_t* s, size_t n, CharCheck check) {
  for (size_t i = 0; i < n;) {
    size_t length = check(s + i, n - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool hasBom(const char* bytes, size_t size) {
  return size >= kBomLength && memcmp(bytes, kBom, kBomLength) == 0;
}

// The file from its start in blocks; a character is judged only once all
// the bytes it may take are in, or the file is over.
bool fileWellFormed(int handle, CharCheck check) {
  if (hostSeek(handle, 0, kSeekSet) != 0) return false;
  uint8_t window[kWalkBlock + kCharMost];
  size_t held = 0;
  for (bool over = false; !over;) {
    long got = hostRead(handle, window + held, kWalkBlock);
    if (got > 0) held += size_t(got);
    else over = true;
    size_t i = 0;
    while (i < held && (over || held - i >= kCharMost)) {
      size_t length = check(window + i, held - i);
      if (length == 0) return false;
      i += length;
    }
    memmove(window, window + i, held - i);
    held -= i;
  }
  return true;
}

}  // namespace

bool definitionTextIsUtf8(const char* bytes, size_t size) {
  if (hasBom(bytes, size)) return true;
  auto* s = reinterpret_cast<const uint8_t*>(bytes);
  return wellFormed(s, size, utf8Char) && !wellFormed(s, size, shiftJisChar);
}

bool definitionFileIsUtf8(int handle) {
  char start[kBomLength];
  if (hostSeek(handle, 0, kSeekSet) != 0) return false;
  long got = hostRead(handle, start, sizeof start);
  if (got > 0 && hasBom(start, size_t(got))) return true;
  return fileWellFormed(handle, utf8Char) && !fileWellFormed(handle, shiftJisChar);
}

size_t definitionUtf8ToShiftJis(char* bytes, size_t size) {
  auto* s = reinterpret_cast<uint8_t*>(bytes);
  size_t in = hasBom(bytes, size) ? kBomLength : 0, out = 0;
  while (in < size) {
    uint32_t cp;
    size_t length = utf8Decode(s + in, size - in, &cp);
    uint8_t sjis[kTextCharMax];
    size_t written = length ? textEncodeChar(TextCode::kShiftJis, cp, sjis) : 0;
    if (written == 0) {
      sjis[0] = '?';
      written = 1;
    }
    in += length ? length : utf8BadLength(s + in, size - in);
    memcpy(s + out, sjis, written);  // never past in: no character grows
    out += written;
  }
  return out;
}
