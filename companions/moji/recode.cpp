// The iconv loop: output in pieces of a buffer, E2BIG only means "more".
#include "companions/moji/recode.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kBuffer = 16384;

void put(const Recoding& how, const char* bytes, size_t n, std::string* out) {
  if (how.clean)
    how.clean(bytes, n, out);
  else
    out->append(bytes, n);
}

}  // namespace

size_t recode(iconv_t cd, const char* data, size_t len, const Recoding& how, std::string* out) {
  char* in = const_cast<char*>(data);
  size_t left = len;
  char buf[kBuffer];
  while (left > 0) {
    char* op = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &in, &left, &op, &room);
    // What was converted before a stop goes out first, so the mark lands after it.
    put(how, buf, size_t(op - buf), out);
    if (r != size_t(-1) || errno == E2BIG) continue;
    // EINVAL means the input ends inside a character; without keepCut it is marked like a bad
    // sequence.
    if (errno == EINVAL && how.keepCut) break;
    // The length must be from 1 to left: zero would never advance, more would wrap the unsigned
    // count.
    size_t skip = how.badLength ? how.badLength(in, left) : 1;
    in += skip;
    left -= skip;
    out->append(how.mark);
  }
  // Reached with empty input too, so an empty last piece still closes the state.
  if (how.closeState) {
    char* op = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &op, &room);
    put(how, buf, size_t(op - buf), out);
  }
  return left;
}
