// Counts written with an optional K, M or G suffix (powers of 1024), as
// the companions' options take sizes.
#pragma once
#include <cstdint>

// word is decimal digits and at most one suffix letter (either case), the
// whole word. False for anything else, or when the value exceeds limit.
bool parseScaledCount(const char* word, int64_t limit, int64_t* out);
