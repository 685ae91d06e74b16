// The search is Horspool's: the window moves by the distance from its last
// byte to that byte's last place in the pattern, so a miss costs one read
// per pattern length. Whether a match starts a character is decided only
// once its bytes match, from the nearest place known to start one.
#include "tabiro/viewer/text_search.h"

#include <cstring>

#include "common/bytes.h"
#include "platform/text_code.h"

namespace {

unsigned char lowered(unsigned char b) { return static_cast<unsigned char>(asciiLower(char(b))); }
unsigned char raised(unsigned char b) { return static_cast<unsigned char>(asciiUpper(char(b))); }

bool matchesAt(const SearchPattern& p, const unsigned char* q) {
  for (size_t i = 0; i < p.length; ++i) {
    unsigned char b = p.fold[i] ? lowered(q[i]) : q[i];
    if (b != p.bytes[i]) return false;
  }
  return true;
}

// Matches starting in [first, first + starts), in order; the first one, or
// with wantLast the last one.
const char* scan(const SearchPattern& p, SearchSpan s, size_t first, size_t starts, bool wantLast) {
  const auto* base = reinterpret_cast<const unsigned char*>(s.begin);
  const size_t m = p.length;
  const unsigned char last = p.bytes[m - 1];
  const unsigned char lastOther = p.fold[m - 1] ? raised(last) : last;
  const unsigned char* sync = base;
  const char* found = nullptr;
  for (size_t i = first, stop = first + starts; i < stop;) {
    unsigned char c = base[i + m - 1];
    if ((c == last || c == lastOther) && matchesAt(p, base + i)) {
      if (textStartsChar(hostTextCode(), sync, base + i)) {  // as the display steps the text
        found = s.begin + i;
        if (!wantLast) return found;
        sync = base + i;
      } else {
        sync = base + i + 1;  // i is a second byte, so i + 1 starts a character
      }
    }
    i += p.shift[c];
  }
  return found;
}

// How many match starts fit in [from, limit) with the whole match in the span.
size_t startsIn(const SearchPattern& p, SearchSpan s, const char* from, const char* limit) {
  if (p.length == 0 || from >= limit || s.end - from < ptrdiff_t(p.length)) return 0;
  size_t fit = size_t(s.end - from) - p.length + 1;
  size_t wanted = size_t(limit - from);
  return wanted < fit ? wanted : fit;
}

// A backward search scans forward in pieces that double as they go back,
// so a near match is found fast and a miss still reads each byte once or so.
constexpr size_t kFirstBackwardPiece = 64 * 1024;

}  // namespace

int compilePattern(const char* text, SearchPattern* p) {
  size_t n = strlen(text);
  if (n == 0 || n >= sizeof p->bytes) return -1;
  p->length = n;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < n; ++i) {
    size_t bytes = textStepLength(hostTextCode(), text + i, n - i, ByteReading::kByteRange);
    p->fold[i] = bytes == 1 && isAsciiLetter(t[i]);
    p->bytes[i] = p->fold[i] ? lowered(t[i]) : t[i];
    for (size_t k = 1; k < bytes; ++k) {  // a character of more bytes matches only whole
      p->fold[i + k] = false;
      p->bytes[i + k] = t[i + k];
    }
    i += bytes - 1;
  }
  for (size_t& s : p->shift) s = n;
  for (size_t i = 0; i + 1 < n; ++i) {
    p->shift[p->bytes[i]] = n - 1 - i;
    if (p->fold[i]) p->shift[raised(p->bytes[i])] = n - 1 - i;
  }
  return 0;
}

const char* findForward(const SearchPattern& p, SearchSpan s, const char* from, const char* limit) {
  size_t starts = startsIn(p, s, from, limit);
  return starts ? scan(p, s, size_t(from - s.begin), starts, false) : nullptr;
}

const char* findBackward(const SearchPattern& p, SearchSpan s, const char* from, const char* limit) {
  size_t piece = kFirstBackwardPiece;
  while (limit > from) {
    const char* low = size_t(limit - from) > piece ? limit - piece : from;
    size_t starts = startsIn(p, s, low, limit);
    if (starts) {
      if (const char* hit = scan(p, s, size_t(low - s.begin), starts, true)) return hit;
    }
    limit = low;
    piece *= 2;
  }
  return nullptr;
}
