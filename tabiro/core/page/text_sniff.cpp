// The text check of a local file: no NUL, and valid in one of the sets a
// text on this machine is written in. A binary file fails the first test
// at once in nearly every case, and the second in the rest.
#include "tabiro/core/page/text_sniff.h"

#include "platform/file.h"
#include "platform/text_code.h"

namespace {

// Bytes of the character at s in UTF-8; 0 when it is not one. A sequence
// that the end of the bytes cuts short counts as whole.
size_t utf8Length(const unsigned char* s, size_t n) {
  unsigned char b = s[0];
  if (b < 0x80) return 1;
  size_t need = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (need == 0) return 0;
  for (size_t i = 1; i < need; ++i) {
    if (i == n) return i;
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return need;
}

bool validUtf8(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t l = utf8Length(s + i, n - i);
    if (l == 0) return false;
    i += l;
  }
  return true;
}

// A lead byte the end cuts from its trail counts as clean.
bool validCp932(const unsigned char* s, size_t n) {
  constexpr TextCode kSjis = TextCode::kShiftJis;
  for (size_t i = 0; i < n;) {
    size_t l = textValidLength(kSjis, s + i, n - i);
    if (l == 0) return i + 1 == n && textIsLead(kSjis, s[i]);
    i += l;
  }
  return true;
}

bool eucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

bool validEucJp(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = s[i];
    if (b < 0x80) continue;
    size_t need = b == 0x8F ? 2 : 1;
    if (!eucByte(b) && b != 0x8E && b != 0x8F) return false;
    for (size_t k = 0; k < need; ++k) {
      if (++i == n) return true;
      if (!eucByte(s[i])) return false;
    }
  }
  return true;
}

bool hasNul(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] == 0) return true;
  return false;
}

}  // namespace

bool utf16Marked(const unsigned char* s, size_t n) {
  return n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF));
}

bool bytesLookLikeText(const unsigned char* bytes, size_t length) {
  if (utf16Marked(bytes, length)) return true;
  if (hasNul(bytes, length)) return false;
  return validUtf8(bytes, length) || validCp932(bytes, length) || validEucJp(bytes, length);
}

namespace {

// The file's first kTextSniffBytes into a buffer of the unit's; -1 when it
// cannot be opened.
long readHead(const char* path, const unsigned char** bytes) {
  int handle = hostOpen(path, 0);
  if (handle < 0) return -1;
  static unsigned char buffer[kTextSniffBytes];
  size_t got = 0;
  while (got < sizeof buffer) {
    long n = hostRead(handle, buffer + got, sizeof buffer - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  hostClose(handle);
  *bytes = buffer;
  return long(got);
}

}  // namespace

bool fileLooksLikeText(const char* path) {
  const unsigned char* bytes = nullptr;
  long got = readHead(path, &bytes);
  return got >= 0 && bytesLookLikeText(bytes, size_t(got));
}

bool fileHeadIsUtf8(const char* path) {
  const unsigned char* bytes = nullptr;
  long got = readHead(path, &bytes);
  return got >= 0 && !hasNul(bytes, size_t(got)) && validUtf8(bytes, size_t(got));
}
