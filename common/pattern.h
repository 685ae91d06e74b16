// Pattern matcher: a small backtracking regular-expression engine that reads
// Shift_JIS, so a double-byte character is one character in the pattern and
// in the subject. Syntax: ^ (leading only), $, ., [class], [^class], ranges,
// ( ), |, * + ?, and the escapes \t \n \r \xHH \jHHHH (JIS) \JHHHH
// (Shift_JIS); an escaped lower-case letter stands for its capital.
#pragma once
#include <cstddef>

// Where a match lies. Counts are plain ints: header lines are read whole
// and may be far longer than 32 KB. Filled only when matchPattern gives 1.
struct PatternMatch {
  int byteOffset;
  int charOffset;
  int byteLength;  // a double-byte character counts 2
  int charLength;
};

// The one limit of the engine. The subject is read in place (no copy); the
// backtracking state lives on the heap, one entry per open choice, so the
// call stack never grows with the subject. Each entry is 24 bytes; a search
// that would need more than this many open choices at once gives up and
// reports no match (a 64 KB header line needs about 64 K).
constexpr size_t kPatternMaxChoices = size_t(1) << 22;
// A visited set (a bit per program state and subject position) keeps
// nested repetitions from taking exponential time; beyond this many bits
// (32 MB) the search goes without it: slower, same results.
constexpr size_t kPatternMaxSeenBits = size_t(1) << 28;

// 1 and *result filled when subject holds a match of pattern (leftmost
// start, first successful path), else 0. Every pattern compiles to some
// program; 0 also when memory for the program or the state runs out.
int matchPattern(PatternMatch* result, const char* subject, const char* pattern);
