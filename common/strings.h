// String helpers: white-space trims and the one bounded copy / append that
// every fixed-size text field goes through. White space is exactly space,
// tab, carriage return and line feed.
#pragma once
#include <cstddef>

bool isWhite(char c);  // space, tab, CR, LF

// Removes trailing white space in place; returns s.
char* trimRight(char* s);
// First byte that is not white space (the terminator if none).
char* skipWhite(char* s);
const char* skipWhite(const char* s);
// trimRight(skipWhite(s)).
char* trimBoth(char* s);

// Bounded texts: dst of size bytes keeps at most size - 1 bytes and is
// always terminated (size 0 writes nothing). Both return the length the
// whole text would have had, so a result >= size means it was cut.
size_t boundedCopy(char* dst, size_t size, const char* src);
size_t boundedAppend(char* dst, size_t size, const char* src);
