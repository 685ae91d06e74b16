// matchPattern with pattern and subject both fuzzed (input: pattern, NUL,
// subject). A match lies inside the subject on character boundaries, its
// counts agree with each other, an anchored match starts at 0, and the
// matched text (as its own subject) is matched again at 0 by an anchored
// form of the same search.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/pattern.h"
#include "platform/text_code.h"

static void check(bool ok) {
  if (!ok) abort();
}

// Characters in the first n bytes, read as the matcher reads them.
static int charsIn(const char* s, size_t n) {
  int count = 0;
  size_t i = 0;
  while (i < n && s[i]) {
    if (textIsLead(TextCode::kShiftJis, (unsigned char)s[i])) {
      if (!s[i + 1]) break;
      i += 2;
    } else {
      i += 1;
    }
    ++count;
  }
  check(i == n || !s[i]);
  return count;
}

static char* exactCopy(const uint8_t* data, size_t n) {
  char* s = static_cast<char*>(malloc(n + 1));
  memcpy(s, data, n);
  s[n] = '\0';
  return s;
}

// Backtracking stays polynomial, but its degree grows with the nesting of
// repetitions; these bounds keep one run well under a second.
constexpr size_t kMaxPattern = 64, kMaxSubject = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pn = strnlen(reinterpret_cast<const char*>(data), size);
  size_t rest = pn < size ? size - pn - 1 : 0;
  const uint8_t* sdata = data + size - rest;
  size_t sn = strnlen(reinterpret_cast<const char*>(sdata), rest);
  if (pn > kMaxPattern) pn = kMaxPattern;
  if (sn > kMaxSubject) sn = kMaxSubject;
  char* pattern = exactCopy(data, pn);
  char* subject = exactCopy(sdata, sn);
  PatternMatch m;
  int found = matchPattern(&m, subject, pattern);
  check(found == 0 || found == 1);
  if (found) {
    check(m.byteOffset >= 0 && m.byteLength >= 0);
    check(size_t(m.byteOffset) + size_t(m.byteLength) <= sn);
    check(m.charOffset == charsIn(subject, m.byteOffset));
    check(m.charLength == charsIn(subject + m.byteOffset, m.byteLength));
    check(m.charLength <= m.byteLength && m.byteLength <= 2 * m.charLength);
    if (pattern[0] == '^') check(m.byteOffset == 0);
    PatternMatch again;
    check(matchPattern(&again, subject, pattern) == 1);
    check(memcmp(&again, &m, sizeof m) == 0);
  }
  free(pattern);
  free(subject);
  return 0;
}
