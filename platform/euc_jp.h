// EUC-JP for a terminal whose locale writes it: the Shift_JIS the programs
// carry is the same JIS X 0208 character set, so a character converts by
// arithmetic on its row and cell (no table), half-width katakana by the
// single-shift SS2. What JIS X 0208 lacks (the NEC and IBM rows of CP932,
// the user-defined area) has no EUC-JP form.
#pragma once
#include <cstddef>
#include <cstdint>

// The EUC-JP bytes of the Shift_JIS character at s (a lead with its trail,
// or one byte) into out; 0 when EUC-JP has no such character.
size_t sjisToEucJp(const uint8_t* s, size_t n, uint8_t out[2]);

// The Shift_JIS bytes of the EUC-JP character at s (n >= 1 bytes there)
// into out and the bytes it took in *taken; 0 when it has no Shift_JIS
// form (JIS X 0212 after SS3, a broken sequence). *taken is the bytes the
// sequence claims, at most n, so a caller can tell an unfinished one.
size_t eucJpToSjis(const uint8_t* s, size_t n, uint8_t out[2], size_t* taken);

// The bytes an EUC-JP character starting with b claims: 2 for a JIS X 0208
// lead (A1h-FEh) or SS2, 3 for SS3, else 1.
size_t eucJpLength(uint8_t b);
