// CP932 (the Windows form of Shift_JIS, with the NEC and IBM extensions)
// to and from Unicode, one character at a time. The tables are constant
// data made from iconv when the program is built, so the hot paths (the
// console filter, the HTML converter) and every start of a program do a
// table look-up per character and never call iconv. This is the back end
// of the Shift_JIS text code: the programs ask platform/text_code.
#pragma once
#include <cstddef>
#include <cstdint>

// What a decode gives for bytes that are no CP932 character.
constexpr uint32_t kCp932None = 0xFFFFFFFFu;

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool cp932IsLead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The code point of the single byte b, or kCp932None (a lead byte, or a
// byte CP932 leaves unassigned).
uint32_t cp932DecodeByte(uint8_t b);

// The code point of the pair lead+trail, or kCp932None.
uint32_t cp932DecodePair(uint8_t lead, uint8_t trail);

// Decodes the character at s (n bytes available, n >= 1) into *cp and
// returns the bytes it takes: 2 for a double-byte character, else 1. Bad
// bytes give *cp = kCp932None and take 1 byte (a valid lead with a bad
// trail takes only the lead, so the trail is read again on its own).
int cp932Decode(const uint8_t* s, size_t n, uint32_t* cp);

// Encodes cp into out (room for 2 bytes) and returns the bytes written:
// 1 or 2, or 0 when CP932 has no form for cp.
int cp932Encode(uint32_t cp, uint8_t out[2]);
