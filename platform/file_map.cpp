// File views on mmap. The range is first reserved as zeroed anonymous
// memory, so the bytes after the file exist whatever its length; the file
// is then laid over its start. A bus fault inside a view (its file cut
// shorter) lays zeroed memory over the page and lets the read go on.
#include "platform/file_map.h"

#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t roundToPages(size_t bytes) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// The views a fault may hit: a program keeps one text view and a page
// being read, so a few slots are plenty; a view without a slot is mapped
// all the same, unguarded.
constexpr int kGuardedViews = 8;
struct GuardedRange {
  char* start;
  size_t bytes;
};
GuardedRange gRanges[kGuardedViews];
volatile sig_atomic_t gFaulted = 0;
struct sigaction gPrevious;
bool gInstalled = false;

bool inRange(const GuardedRange& r, const char* at) {
  return r.start != nullptr && at >= r.start && at < r.start + r.bytes;
}

// Runs on the faulting read itself: the page becomes zeros and the read
// is retried. A fault outside every view goes to the handler before ours.
void onBusFault(int signal, siginfo_t* info, void* context) {
  char* at = static_cast<char*>(info->si_addr);
  for (const GuardedRange& r : gRanges) {
    if (!inRange(r, at)) continue;
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(uintptr_t(at) / page * page);
    if (mmap(start, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
      break;
    gFaulted = 1;
    return;
  }
  if (gPrevious.sa_flags & SA_SIGINFO) return gPrevious.sa_sigaction(signal, info, context);
  sigaction(SIGBUS, &gPrevious, nullptr);  // the fault comes again, to it
}

void installHandler() {
  if (gInstalled) return;
  struct sigaction action = {};
  action.sa_sigaction = onBusFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  gInstalled = sigaction(SIGBUS, &action, &gPrevious) == 0;
  if (gPrevious.sa_handler == SIG_IGN) gPrevious.sa_handler = SIG_DFL;  // an ignored fault loops
}

void guard(char* start, size_t bytes) {
  installHandler();
  for (GuardedRange& r : gRanges)
    if (r.start == nullptr) {
      r = GuardedRange{start, bytes};
      return;
    }
}

void unguard(char* start) {
  for (GuardedRange& r : gRanges)
    if (r.start == start) r = GuardedRange{};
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
  void* range = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) return nullptr;
  char* view = static_cast<char*>(range);
  // Guarded before it is filled: a file cut short meanwhile faults here.
  guard(view, total);
  if (length > 0 && !mapWritableFilled(view, length, handle)) {
    unguard(view);
    munmap(view, total);
    return nullptr;
  }
  return view;
}

void hostUnmapFile(char* view, size_t length, size_t extra) {
  if (!view) return;
  unguard(view);
  munmap(view, roundToPages(length + extra));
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
  guard(view, total - page);
  return view;
}

void hostUnmapFileOnDemand(char* view, size_t length, size_t extra) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (!view) return;
  unguard(view);
  munmap(view - page, page + roundToPages(length + extra));
}

bool hostTakeViewFault() {
  bool faulted = gFaulted != 0;
  gFaulted = 0;
  return faulted;
}
