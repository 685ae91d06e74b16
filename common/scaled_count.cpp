// parseScaledCount: strtoll for the digits, then the suffix.
#include "common/scaled_count.h"

#include <cerrno>
#include <cstdlib>

namespace {

int64_t scaleOf(char suffix) {
  switch (suffix) {
    case 'k': case 'K': return int64_t(1) << 10;
    case 'm': case 'M': return int64_t(1) << 20;
    case 'g': case 'G': return int64_t(1) << 30;
    default: return 0;  // no suffix
  }
}

}  // namespace

bool parseScaledCount(const char* word, int64_t limit, int64_t* out) {
  // strtoll would also accept leading blanks and a sign; requiring a digit first keeps v from
  // being negative.
  if (*word < '0' || *word > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(word, &end, 10);
  if (errno) return false;
  int64_t scale = scaleOf(*end);
  if (scale) ++end;
  else scale = 1;
  // Dividing the limit avoids overflow in the product: with limit 5000, 5000 / 1024 is 4, so "4K"
  // passes and "5K" fails.
  if (*end || v > limit / scale) return false;
  *out = v * scale;
  return true;
}
