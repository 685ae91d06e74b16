// UTF-8: the one encoder and decoder of the programs and their tests.
// Well-formed means the shortest form of a code point up to U+10FFFF that
// is no surrogate.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kUtf8Replacement = 0xFFFD;

// Writes cp (at most U+10FFFF) into out as 1 to 4 bytes; the byte count.
int utf8Encode(uint32_t cp, char out[4]);

// The well-formed sequence at s (n >= 1 bytes available): its code point
// into *cp and its length. 0 for an ill-formed one, *cp then U+FFFD.
size_t utf8Decode(const unsigned char* s, size_t n, uint32_t* cp);

// The bytes of an ill-formed sequence at s that one replacement character
// stands for, as browsers count them: its longest start that could still
// have become well-formed, at least 1.
size_t utf8BadLength(const unsigned char* s, size_t n);
