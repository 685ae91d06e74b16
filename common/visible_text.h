// Text from outside shown on the console, and URL and path values written
// into line-based files. A control byte in a link, a redirect or a typed
// line would move the cursor or end a line: shown, it is spelled %XX (as a
// URL spells it, so a shown URL can be typed back); written into an order
// or header file, a value with a line break is refused.
#pragma once
#include <cstddef>

// Bytes below 20h and 7Fh: they act on a terminal instead of showing.
bool isControlByte(unsigned char c);

// text into out (size bytes, always terminated), each control byte as %XX;
// an escape or a double-byte character that would not fit whole is left
// out with all after it. Returns the length written.
size_t visibleText(const char* text, char* out, size_t size);

// The same as a host string (hostFree), or null without memory. This is
// also the form a URL takes where it enters the browser, so that no
// control byte reaches a program, a file or the screen.
char* visibleTextCopy(const char* text);

// True when value can stand as one field of a line-based file: no CR, no
// LF, and no 1Ah, which ends a text-mode file when it is read back. A null
// value is no value and passes.
bool isOneLineValue(const char* value);
