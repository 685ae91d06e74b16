// moji: lays out the marked page as text (see moji.h). Its heap is
// counted against the memory bound (memory_bound.h): every operator new
// and delete of the program reports here, and a new past the bound fails.
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "companions/moji/memory_bound.h"
#include "companions/moji/moji.h"

namespace {

void* take(size_t n, size_t alignment) {
  if (n == 0) n = 1;
  if (!memoryAllows(n)) return nullptr;
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) p = std::malloc(n);
  else if (posix_memalign(&p, alignment, n) != 0) p = nullptr;
  if (p) memoryTaken(malloc_usable_size(p));
  return p;
}

void give(void* p) {
  if (!p) return;
  memoryGiven(malloc_usable_size(p));
  std::free(p);
}

void* takeOrThrow(size_t n, size_t alignment) {
  void* p = take(n, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

constexpr size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(size_t n) { return takeOrThrow(n, kPlain); }
void* operator new[](size_t n) { return takeOrThrow(n, kPlain); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n, kPlain); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n, kPlain); }
void* operator new(size_t n, std::align_val_t a) { return takeOrThrow(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a) { return takeOrThrow(n, size_t(a)); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { give(p); }

int main(int argc, char** argv) { return runMoji(argc, argv); }
