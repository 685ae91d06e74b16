// The one bounded copy / append that every fixed-size text field goes
// through. It lives at the bottom layer so platform and everything above
// share it.
#pragma once
#include <cstddef>

// dst of size bytes keeps at most size - 1 bytes and is always terminated
// (size 0 writes nothing). Both return the length the whole text would have
// had, so a result >= size means it was cut.
size_t boundedCopy(char* dst, size_t size, const char* src);
size_t boundedAppend(char* dst, size_t size, const char* src);
