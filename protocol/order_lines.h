// The line every order file is made of, for the companions whose orders
// are header-style files ("Name: value" in text mode, the names read in
// any case): one writer, so no value can start a line of its own.
#pragma once

struct TextStream;

// Writes "name: value" and the line end; 0, or -1 (nothing written) for a
// value that is not one line (CR, LF or 1Ah in it) or when the stream
// failed.
int writeOrderLine(TextStream* order, const char* name, const char* value);
