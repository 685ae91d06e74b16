// Where the reader is in the text on display: the number of a row from
// the text's first, and how many rows the text has, at the text buffer's
// row width. The text is counted once per text and width, and a row's
// number from the nearest place already numbered (the last one asked
// for, the start, the end), so a key costs only the rows it moved over.
#pragma once
#include <cstddef>

#include "tabiro/viewer/text_buffer.h"

// A text larger than this is not counted (its rows would cost a walk of
// the whole text at its first show): its place is told by its bytes.
constexpr size_t kCountedTextMax = size_t{16} << 20;

// The number of c's row from the text's first, 0 up; -1 for a text too
// large to count.
long rowNumberOf(const RowCursor& c);
// The text's rows; -1 for a text too large to count.
long textRowCount();
