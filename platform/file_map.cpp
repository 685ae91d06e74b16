// File views on mmap. The range is first reserved as zeroed anonymous
// memory, so the bytes after the file exist whatever its length; the file
// is then laid over its start.
#include "platform/file_map.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t roundToPages(size_t bytes) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Mapped read-only first: filling in a writable private view would copy
// every page.
int fileFlags() {
#ifdef MAP_POPULATE
  return MAP_PRIVATE | MAP_FIXED | MAP_POPULATE;
#else
  return MAP_PRIVATE | MAP_FIXED;
#endif
}

// Where the kernel can fill a writable view without copying it, that
// spares the pass that makes a read-only one writable.
bool mapWritableFilled(char* view, size_t length, int handle) {
#ifdef MADV_POPULATE_READ
  void* file = mmap(view, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, handle, 0);
  if (file == MAP_FAILED) return false;
  if (madvise(view, length, MADV_POPULATE_READ) == 0) return true;
#endif
  return mmap(view, length, PROT_READ, fileFlags(), handle, 0) != MAP_FAILED &&
         mprotect(view, roundToPages(length), PROT_READ | PROT_WRITE) == 0;
}

}  // namespace

char* hostMapFile(int handle, size_t length, size_t extra) {
  size_t total = roundToPages(length + extra);
  if (total == 0) return nullptr;
  void* view = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) return nullptr;
  if (length > 0 && !mapWritableFilled(static_cast<char*>(view), length, handle)) {
    munmap(view, total);
    return nullptr;
  }
  return static_cast<char*>(view);
}

void hostUnmapFile(char* view, size_t length, size_t extra) {
  if (view) munmap(view, roundToPages(length + extra));
}

// A page of its own in front holds the byte before the file, since the file
// can only be laid over a page boundary.
char* hostMapFileOnDemand(int handle, size_t length, size_t extra) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  size_t total = page + roundToPages(length + extra);
  void* range = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) return nullptr;
  char* view = static_cast<char*>(range) + page;
  if (length > 0 &&
      mmap(view, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, handle, 0) == MAP_FAILED) {
    munmap(range, total);
    return nullptr;
  }
  return view;
}

void hostUnmapFileOnDemand(char* view, size_t length, size_t extra) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (view) munmap(view - page, page + roundToPages(length + extra));
}
