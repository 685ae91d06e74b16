// The page search against a plain reference: the first byte of the input
// is the pattern's length, the next bytes the pattern, the rest the text.
// Every match either finds must be the reference's first and last match
// that starts a character (walked from the text start), in either case for
// one-byte letters only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "platform/text_code.h"
#include "tabiro/viewer/text_search.h"

namespace {

// Character starts of s, walked from its start as the display walks them.
std::vector<bool> starts(const std::string& s) {
  std::vector<bool> at(s.size() + 1, false);
  for (size_t i = 0; i < s.size();) {
    at[i] = true;
    i += textIsLead(TextCode::kShiftJis, uint8_t(s[i]), ByteReading::kByteRange) && i + 1 < s.size() ? 2 : 1;
  }
  return at;
}

bool matchesAt(const std::string& text, const std::string& pat, const std::vector<bool>& patStart,
               size_t i) {
  for (size_t k = 0; k < pat.size(); ++k) {
    unsigned char a = static_cast<unsigned char>(text[i + k]);
    unsigned char b = static_cast<unsigned char>(pat[k]);
    // A one-byte character of the pattern folds; bytes of a pair do not.
    bool single = patStart[k] && (k + 1 == pat.size() || patStart[k + 1]);
    if (single ? asciiLower(char(a)) != asciiLower(char(b)) : a != b) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = data[0] % (kSearchField - 1) + 1;
  if (size < 1 + n) return 0;
  std::string pat(reinterpret_cast<const char*>(data + 1), n);
  if (pat.find('\0') != std::string::npos) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
  SearchPattern p;
  if (compilePattern(pat.c_str(), &p) != 0) abort();
  std::vector<bool> textStart = starts(text), patStart = starts(pat);
  long first = -1, last = -1;
  for (size_t i = 0; i + n <= text.size(); ++i) {
    if (!textStart[i] || !matchesAt(text, pat, patStart, i)) continue;
    if (first < 0) first = long(i);
    last = long(i);
  }
  SearchSpan s = {text.data(), text.data() + text.size()};
  const char* f = findForward(p, s, s.begin, s.end);
  const char* b = findBackward(p, s, s.begin, s.end);
  if ((f ? f - s.begin : -1) != first) abort();
  if ((b ? b - s.begin : -1) != last) abort();
  return 0;
}
