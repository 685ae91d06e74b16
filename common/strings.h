// String helpers: white-space and blank tests and trims, and (from
// platform/bounded) the one bounded copy / append that every fixed-size
// text field goes through. White space is exactly space, tab, carriage
// return and line feed; a blank is a space or a tab.
#pragma once
#include <cstddef>

#include "platform/bounded.h"  // boundedCopy, boundedAppend

bool isWhite(char c);  // space, tab, CR, LF
bool isBlank(char c);  // space, tab: the blanks between words on one line

// Removes trailing white space in place; returns s.
char* trimRight(char* s);
// First byte that is not white space (the terminator if none).
char* skipWhite(char* s);
const char* skipWhite(const char* s);
// trimRight(skipWhite(s)).
char* trimBoth(char* s);

