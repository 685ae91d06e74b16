// Buffered byte output for the marked page and the link list: small pieces
// gather in one block and leave in large writes; a piece larger than the
// block goes straight to the file. A buffer without a file keeps everything
// in memory (tests, fuzzing).
#pragma once
#include <cstddef>

struct OutputBuffer {
  int handle;       // -1: memory only
  char* data;
  size_t used;
  size_t capacity;
  bool failed;      // a write or an allocation failed; later output is lost
};

// 0, or -1 when the block cannot be had. handle -1 makes a memory buffer.
int outputOpen(OutputBuffer* out, int handle, size_t capacity);
void outputAppend(OutputBuffer* out, const void* bytes, size_t count);
void outputText(OutputBuffer* out, const char* text);  // NUL-terminated
int outputFlush(OutputBuffer* out);  // 0, or -1 once anything was lost
void outputRelease(OutputBuffer* out);
