// Buffered byte output for the marked page and the link list: small pieces
// gather in one block and leave in large writes; a piece larger than the
// block goes straight to the file. A file buffer that fills its block takes
// a second block and a writer thread when it can: one block is written
// while the other fills. An output that fits one block (a small page's)
// starts no thread.
// A buffer without a file keeps everything in memory (tests, fuzzing).
#pragma once
#include <cstddef>
#include <cstring>

struct WriteBehind;

struct OutputBuffer {
  int handle;       // -1: memory only
  char* data;
  size_t used;
  size_t capacity;
  bool failed;      // a write or an allocation failed; later output is lost
  char* spare;      // the block being written behind, or null
  WriteBehind* writer;  // null: writes happen in place
  bool writerTried;     // the first full block asked for the thread
};

// 0, or -1 when the block cannot be had. handle -1 makes a memory buffer.
int outputOpen(OutputBuffer* out, int handle, size_t capacity);
// The slow path of outputAppend: a write, a large piece or a memory buffer.
void outputAppendSlow(OutputBuffer* out, const void* bytes, size_t count);
// Most pieces are small and fit: those stay a plain copy.
inline void outputAppend(OutputBuffer* out, const void* bytes, size_t count) {
  if (out->handle >= 0 && out->capacity - out->used > count) {
    memcpy(out->data + out->used, bytes, count);
    out->used += count;
    return;
  }
  outputAppendSlow(out, bytes, count);
}
void outputText(OutputBuffer* out, const char* text);  // NUL-terminated
int outputFlush(OutputBuffer* out);  // 0, or -1 once anything was lost
void outputRelease(OutputBuffer* out);
