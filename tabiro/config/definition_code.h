// How a definition file's bytes are written. Shift_JIS is the format's
// own; a file a UTF-8 editor saved (a byte-order mark, or well-formed
// UTF-8 that is no well-formed Shift_JIS) is read converted to Shift_JIS,
// so the reader and everything after it see the one code.
#pragma once
#include <cstddef>

// The bytes in memory are UTF-8 by the rule above.
bool definitionTextIsUtf8(const char* bytes, size_t size);
// The same for the file open on handle, read in blocks from its start
// (nothing allocated); the position is left anywhere.
bool definitionFileIsUtf8(int handle);
// Converts UTF-8 bytes to Shift_JIS in place, without a byte-order mark;
// a character Shift_JIS has no form for, or an ill-formed byte, becomes
// "?". Never longer than the UTF-8; returns the new length.
size_t definitionUtf8ToShiftJis(char* bytes, size_t size);
