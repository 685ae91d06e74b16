// Buffered byte output; see output_buffer.h.
#include "common/output_buffer.h"

#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/write_behind.h"

namespace {

// Waits for the block still being written behind, so bytes sent directly land after it in the
// file. A short write counts as failure and is not retried.
bool writeAll(OutputBuffer* out, const void* bytes, size_t count) {
  if (count == 0) return true;
  if (out->writer && hostWriteBehindWait(out->writer) != 0) out->failed = true;
  if (out->failed) return false;
  long n = hostWrite(out->handle, bytes, count);
  if (n < 0 || size_t(n) != count) out->failed = true;
  return !out->failed;
}

// The full block leaves; the spare one, once written, takes its place.
bool writeBlock(OutputBuffer* out) {
  if (!out->writer) return writeAll(out, out->data, out->used);
  if (out->used == 0) return !out->failed;
  char* written = out->data;
  // The spare may still be with the writer; it must be finished before it becomes the block that
  // gets filled. The callers set used back to 0, not this function.
  if (hostWriteBehindWait(out->writer) != 0) out->failed = true;
  if (out->failed) return false;
  hostWriteBehind(out->writer, written, out->used);
  out->data = out->spare;
  out->spare = written;
  return true;
}

// Without a second block or a thread the buffer writes in place. Asked
// once, when the first block is full: a thread for less would cost more
// than the write it saves.
void startWriteBehind(OutputBuffer* out) {
  // Set before the attempt, so a refused block or thread is not asked for again at every full
  // block.
  out->writerTried = true;
  out->spare = static_cast<char*>(malloc(out->capacity));
  if (out->spare) out->writer = hostStartWriteBehind(out->handle);
  if (!out->writer) {
    free(out->spare);
    out->spare = nullptr;
  }
}

// Memory buffers grow by doubling so appending stays linear.
bool growTo(OutputBuffer* out, size_t need) {
  // An empty buffer that needs 700 bytes goes 256, 512, 1024.
  size_t size = out->capacity ? out->capacity : 256;
  while (size < need) {
    if (size > (size_t(-1) >> 1)) return false;
    size *= 2;
  }
  // When realloc fails, the old block stays valid and owned by out, so what was gathered remains.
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
  *out = OutputBuffer{handle, nullptr, 0, 0, false, nullptr, nullptr, false};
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
  if (out->used + count > out->capacity) {
    if (!out->writerTried) startWriteBehind(out);
    if (!writeBlock(out)) return;
    out->used = 0;
  }
  // The block is empty here: with anything in it, a piece this large would have exceeded capacity
  // above and sent it off first. Order in the file is therefore kept.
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
  if (out->handle >= 0 && !out->failed && writeBlock(out)) out->used = 0;
  // With a writer, writeBlock only hands the block over; this wait is what brings in the result of
  // that last write.
  if (out->writer && hostWriteBehindWait(out->writer) != 0) out->failed = true;
  return out->failed ? -1 : 0;
}

void outputRelease(OutputBuffer* out) {
  // The writer stops before the blocks are freed, since it may still be reading the spare.
  // Unflushed bytes are dropped, while failed survives the reset.
  if (hostStopWriteBehind(out->writer) != 0) out->failed = true;
  free(out->data);
  free(out->spare);
  *out = OutputBuffer{-1, nullptr, 0, 0, out->failed, nullptr, nullptr, false};
}
