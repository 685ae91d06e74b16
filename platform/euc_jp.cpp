// Shift_JIS and EUC-JP by row and cell of JIS X 0208.
#include "platform/euc_jp.h"

namespace {

constexpr uint8_t kSs2 = 0x8E, kSs3 = 0x8F;
// Rows 1-8 and 16-84 hold JIS X 0208's characters; rows 9-15 and past 84
// are CP932's own (NEC specials in row 13, IBM's and the user's beyond).
bool standardRow(int row) { return (row >= 1 && row <= 8) || (row >= 16 && row <= 84); }

}  // namespace

size_t eucJpLength(uint8_t b) {
  if (b == kSs3) return 3;
  if (b == kSs2 || (b >= 0xA1 && b <= 0xFE)) return 2;
  return 1;
}

size_t sjisToEucJp(const uint8_t* s, size_t n, uint8_t out[2]) {
  uint8_t b = s[0];
  if (b < 0x80) {
    out[0] = b;
    return 1;
  }
  if (b >= 0xA1 && b <= 0xDF) {
    out[0] = kSs2;
    out[1] = b;
    return 2;
  }
  bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (!lead || n < 2) return 0;
  uint8_t t = s[1];
  if (t < 0x40 || t > 0xFC || t == 0x7F) return 0;
  int row = (b >= 0xE0 ? b - 0xC1 : b - 0x81) * 2 + 1;  // the odd row of the lead's pair
  int cell;
  if (t >= 0x9F) {
    ++row;
    cell = t - 0x9E;
  } else {
    cell = t - (t > 0x7F ? 0x40 : 0x3F);
  }
  if (!standardRow(row)) return 0;
  out[0] = uint8_t(0xA0 + row);
  out[1] = uint8_t(0xA0 + cell);
  return 2;
}

size_t eucJpToSjis(const uint8_t* s, size_t n, uint8_t out[2], size_t* taken) {
  uint8_t b = s[0];
  size_t claim = eucJpLength(b);
  *taken = claim <= n ? claim : n;
  if (b < 0x80) {
    out[0] = b;
    return 1;
  }
  if (claim == 1 || n < claim) return 0;
  uint8_t c = s[1];
  if (c < 0xA1 || c > 0xFE) {
    *taken = 1;  // a broken pair: the lead alone, the next byte read afresh
    return 0;
  }
  if (b == kSs3) return 0;  // JIS X 0212: no Shift_JIS form
  if (b == kSs2) {
    if (c > 0xDF) return 0;
    out[0] = c;
    return 1;
  }
  int row = b - 0xA0, cell = c - 0xA0;
  if (!standardRow(row)) return 0;
  int lead = (row + 1) / 2;
  out[0] = uint8_t(lead <= 31 ? lead + 0x80 : lead + 0xC0);
  if (row % 2) out[1] = uint8_t(cell + (cell <= 63 ? 0x3F : 0x40));
  else out[1] = uint8_t(cell + 0x9E);
  return 2;
}
