// Loading the page to scan; see html_file.h. A regular file is seen in
// place; what cannot be mapped is read into a block.
#include "tagsift/html_file.h"

#include "common/dos_file.h"
#include "platform/file.h"
#include "platform/file_map.h"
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

int readIntoBlock(int handle, size_t want, LoadedPage* page) {
  char* block = static_cast<char*>(hostAlloc(want + 1));
  long long got = block ? readWhole(handle, block, want) : -1;
  if (got < 0) {
    hostFree(block);
    return -1;
  }
  *page = LoadedPage{block, size_t(got), false};
  return 0;
}

}  // namespace

int loadHtmlFile(const char* path, LoadedPage* page) {
  if (hostIsDirectory(path)) return -1;
  int handle = dosOpen(path, 0);
  if (handle < 0) return -1;
  long long want = loadableLength(handle);
  char* view = want > 0 ? hostMapFile(handle, size_t(want), 1) : nullptr;
  int result = 0;
  if (view)
    *page = LoadedPage{view, size_t(want), true};
  else
    result = want < 0 ? -1 : readIntoBlock(handle, size_t(want), page);
  dosClose(handle);
  if (result == 0) page->text[page->length] = char(kEndMark);
  return result;
}

void releaseHtmlFile(LoadedPage* page) {
  if (page->mapped)
    hostUnmapFile(page->text, page->length, 1);
  else
    hostFree(page->text);
  *page = LoadedPage{nullptr, 0, false};
}
