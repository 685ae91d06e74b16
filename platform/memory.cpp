// The memory bound and the allocation helpers behind it.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

namespace {

HostMemory gProgramMemory;         // the program's own record,
bool gProgramMemoryMade = false;   // made at the first allocation
HostMemory* gCurrent = nullptr;    // a test's record; null: the program's

// TABIRO_FREE_MEMORY: a plain decimal byte count; anything else is ignored.
size_t boundFromEnvironment() {
  const char* text = getenv("TABIRO_FREE_MEMORY");
  if (!text || !*text) return kDefaultFreeMemory;
  size_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return kDefaultFreeMemory;
    size_t digit = size_t(*p - '0');
    if (value > (size_t(-1) - digit) / 10) return size_t(-1);
    value = value * 10 + digit;
  }
  return value;
}

HostMemory& memory() {
  if (gCurrent) return *gCurrent;
  if (!gProgramMemoryMade) {
    openHostMemory(&gProgramMemory);
    gProgramMemoryMade = true;
  }
  return gProgramMemory;
}

// True when this allocation is the injected failure.
bool injectedFailure() {
  HostMemory& m = memory();
  if (m.failCountdown <= 0 || --m.failCountdown > 0) return false;
  m.failFired = true;
  return true;
}

}  // namespace

void openHostMemory(HostMemory* m) { *m = HostMemory{boundFromEnvironment(), 0, false}; }

HostMemory* useHostMemory(HostMemory* m) {
  HostMemory* previous = gCurrent;
  gCurrent = m;
  return previous;
}

size_t hostFreeMemory() { return memory().bound; }

bool hostGrantBlock(size_t size) { return !injectedFailure() && size <= hostFreeMemory(); }

void* hostAlloc(size_t size) {
  if (!hostGrantBlock(size)) return nullptr;
  return malloc(size ? size : 1);
}

void* hostRealloc(void* block, size_t size) {
  if (!hostGrantBlock(size)) return nullptr;
  return realloc(block, size ? size : 1);
}

void hostFree(void* block) { free(block); }

char* hostStrndup(const char* text, size_t length) {
  char* copy = static_cast<char*>(hostAlloc(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* hostStrdup(const char* text) { return hostStrndup(text, strlen(text)); }

void hostFailAllocationAt(int n) {
  memory().failCountdown = n > 0 ? n : 0;
  memory().failFired = false;
}

bool hostAllocationFailureFired() { return memory().failFired; }
