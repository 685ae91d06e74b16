// Shift_JIS byte helpers over the text code's byte classifier
// (platform/text_code, its byte-range reading: 0x80 is a first byte, a
// second byte is any of 0x40-0xFC); the pattern matcher reads the code's
// characters instead and pairs a lead with whatever byte follows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/text_code.h"

enum { kSjisSingle = kTextSingle, kSjisFirst = kTextFirst, kSjisSecond = kTextSecond };

// What the byte at index is: single-byte character, first or second byte
// of a double-byte character.
int sjisByteKind(const char* s, size_t index);
// JIS X 0208 code of a Shift_JIS pair (the standard conversion).
uint16_t sjisToJis(unsigned char lead, unsigned char trail);

// Replaces every single-byte `from` by `to`, leaving second bytes of
// double-byte characters alone (0x5C and 0x7C occur there: ソ is 83h 5Ch).
// Returns the number of bytes changed.
size_t sjisReplaceByte(char* s, char from, char to);
// True when the last character of s is the single byte c (a 0x5C that is
// the second byte of a double-byte character is not a backslash).
bool sjisEndsWithByte(const char* s, char c);
