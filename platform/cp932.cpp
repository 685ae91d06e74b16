// CP932 tables: constant data the build makes from iconv
// (platform/cp932_tables/generate.cpp), so no program pays for them.
#include "platform/cp932.h"

#include "platform/cp932_layout.h"

namespace {

#include "cp932_tables.inc"

}  // namespace

uint32_t cp932DecodeByte(uint8_t b) {
  uint16_t cp = kSingle[b];
  // Widens the table's 16-bit 0xFFFF to kCp932None; lead bytes hold that mark too.
  return cp == kCp932NoChar ? kCp932None : cp;
}

uint32_t cp932DecodePair(uint8_t lead, uint8_t trail) {
  // Keeps the index inside kPair: lead 0xE0 with trail 0x40 gives row 31, column 0.
  if (!cp932IsLead(lead) || trail < kCp932FirstTrail || trail > kCp932LastTrail) return kCp932None;
  uint16_t cp = kPair[cp932LeadRow(lead)][trail - kCp932FirstTrail];
  return cp == kCp932NoChar ? kCp932None : cp;
}

int cp932Decode(const uint8_t* s, size_t n, uint32_t* cp) {
  if (cp932IsLead(s[0])) {
    *cp = n >= 2 ? cp932DecodePair(s[0], s[1]) : kCp932None;
    // A lead that ends the input also takes 1, so callers reading in chunks must hold it back.
    return *cp == kCp932None ? 1 : 2;
  }
  *cp = cp932DecodeByte(s[0]);
  return 1;
}

int cp932Encode(uint32_t cp, uint8_t out[2]) {
  // Zero in kEncode means no form, so U+0000 is answered before the look-up.
  if (cp == 0) {
    out[0] = 0;
    return 1;
  }
  // kEncode ends at U+FFFF.
  if (cp > 0xFFFF) return 0;
  uint16_t code = kEncode[cp];
  if (code == 0) return 0;
  // Pairs start at 0x8140, so smaller codes than 0x100 are single bytes.
  if (code < 0x100) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  out[0] = static_cast<uint8_t>(code >> 8);
  out[1] = static_cast<uint8_t>(code & 0xFF);
  return 2;
}
