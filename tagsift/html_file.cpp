// Loading the page to scan; see html_file.h.
#include "tagsift/html_file.h"

#include "common/dos_file.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "tagsift/tag_scanner.h"

namespace {

// Large pieces: the page may be hundreds of megabytes.
constexpr size_t kReadPiece = size_t(1) << 20;

// Reads up to length bytes; a short file just gives fewer. -1 on an error.
long long readWhole(int handle, char* block, size_t length) {
  size_t done = 0;
  while (done < length) {
    size_t want = length - done < kReadPiece ? length - done : kReadPiece;
    long n = hostRead(handle, block + done, want);
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return (long long)done;
}

// The file's length, cut to what the memory bound leaves room for.
long long loadableLength(int handle) {
  int64_t length = dosFileLength(handle);
  size_t free = hostFreeMemory();
  if (length < 0 || free == 0) return -1;
  if (uint64_t(length) + 1 > free) length = int64_t(free - 1);
  return length;
}

}  // namespace

int loadHtmlFile(const char* path, char** text, size_t* length) {
  if (hostIsDirectory(path)) return -1;
  int handle = dosOpen(path, 0);
  if (handle < 0) return -1;
  long long want = loadableLength(handle);
  char* block = want < 0 ? nullptr : static_cast<char*>(hostAlloc(size_t(want) + 1));
  long long got = block ? readWhole(handle, block, size_t(want)) : -1;
  dosClose(handle);
  if (got < 0) {
    hostFree(block);
    return -1;
  }
  block[got] = char(kEndMark);
  *text = block;
  *length = size_t(got);
  return 0;
}
