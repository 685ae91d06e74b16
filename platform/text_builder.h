// A growing text in one host block, for texts of any length built piece
// by piece (URLs, form bodies, converted text). It lives in platform
// because platform's own web character sets build their output with it;
// every layer above uses the same one.
#pragma once
#include <cstddef>

// The text is always terminated. A growth the host refuses frees the
// block and marks the builder failed: later pieces are dropped and the
// text taken is null, so a caller checks once, at the end.
struct TextBuilder {
  char* data = nullptr;
  size_t length = 0, capacity = 0;
  bool failed = false;
};

// Room for at least room bytes before the next growth (the terminator
// besides), so a text whose size is known costs one block.
void builderReserve(TextBuilder* b, size_t room);
// Appends n bytes (none: the text is still made, empty).
void builderPut(TextBuilder* b, const char* bytes, size_t n);
void builderPutText(TextBuilder* b, const char* text);
void builderPutByte(TextBuilder* b, char c);
// The text (a hostAlloc block for the caller, never null while the
// builder holds no failure), or null after a failure. The builder is
// empty afterwards.
char* builderTake(TextBuilder* b);
// Frees what the builder holds.
void builderFree(TextBuilder* b);
