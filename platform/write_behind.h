// Writing a file behind the caller: one block at a time goes to the file
// on a thread of its own while the caller fills the next, so a long output
// costs its writes only once, not on top of the work that makes it.
#pragma once
#include <cstddef>

struct WriteBehind;

// A writer for handle, or null when no thread can be had: then write in
// place.
WriteBehind* hostStartWriteBehind(int handle);
// Waits for the block before, then hands this one over; its bytes must
// stay untouched until the next call on the writer. After a failed write
// later blocks are dropped.
void hostWriteBehind(WriteBehind* writer, const void* bytes, size_t count);
// Waits until every block handed over is on the file: 0, or -1 once any
// write failed.
int hostWriteBehindWait(WriteBehind* writer);
// Waits, then ends the writer (null is allowed); the result of the wait.
int hostStopWriteBehind(WriteBehind* writer);

// Fault injection: the nth start from now finds no thread; 0 switches it
// off.
void hostFailWriteBehindAt(int n);
