// Buffered byte output; see output_buffer.h.
#include "tagsift/output_buffer.h"

#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace {

// A short write counts as a failure and is not retried. The caller resets used, since the bytes
// may not come from the block.
bool writeAll(OutputBuffer* out, const void* bytes, size_t count) {
  if (count == 0) return true;
  long n = hostWrite(out->handle, bytes, count);
  if (n < 0 || size_t(n) != count) out->failed = true;
  return !out->failed;
}

// Memory buffers grow by doubling so appending stays linear.
bool growTo(OutputBuffer* out, size_t need) {
  size_t size = out->capacity ? out->capacity : 256;
  while (size < need) {
    // Past half the range of size_t, doubling would wrap round to a small size.
    if (size > (size_t(-1) >> 1)) return false;
    size *= 2;
  }
  // The result is kept apart from data, so when realloc fails the old block is still there for
  // outputRelease to free.
  char* bigger = static_cast<char*>(realloc(out->data, size));
  if (!bigger) return false;
  out->data = bigger;
  out->capacity = size;
  return true;
}

void appendToMemory(OutputBuffer* out, const void* bytes, size_t count) {
  if (out->used + count > out->capacity && !growTo(out, out->used + count)) {
    out->failed = true;
    return;
  }
  memcpy(out->data + out->used, bytes, count);
  out->used += count;
}

}  // namespace

int outputOpen(OutputBuffer* out, int handle, size_t capacity) {
  *out = OutputBuffer{handle, nullptr, 0, 0, false};
  // With capacity 0 a memory buffer gets its block at the first append, and a file buffer writes
  // each piece straight out.
  if (capacity == 0) return 0;
  out->data = static_cast<char*>(malloc(capacity));
  if (!out->data) return -1;
  out->capacity = capacity;
  return 0;
}

void outputAppendSlow(OutputBuffer* out, const void* bytes, size_t count) {
  if (out->failed || count == 0) return;
  if (out->handle < 0) {
    appendToMemory(out, bytes, count);
    return;
  }
  // The gathered bytes leave first, which keeps the output in order. With capacity 100 and 90
  // used, a piece of 20 writes the 90 and then starts the block afresh.
  if (out->used + count > out->capacity) {
    if (!writeAll(out, out->data, out->used)) return;
    out->used = 0;
  }
  if (count >= out->capacity) {
    writeAll(out, bytes, count);
    return;
  }
  memcpy(out->data + out->used, bytes, count);
  out->used += count;
}

void outputText(OutputBuffer* out, const char* text) {
  outputAppend(out, text, strlen(text));
}

int outputFlush(OutputBuffer* out) {
  if (out->handle >= 0 && !out->failed && writeAll(out, out->data, out->used))
    out->used = 0;
  return out->failed ? -1 : 0;
}

// The failed flag outlives the release. The file itself is not closed here, only forgotten.
void outputRelease(OutputBuffer* out) {
  free(out->data);
  *out = OutputBuffer{-1, nullptr, 0, 0, out->failed};
}
