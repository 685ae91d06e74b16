// The host's memory bound and allocation helpers. There is no 640 KB arena:
// "the largest free block" is a bound that TABIRO_FREE_MEMORY (bytes) sets,
// 1 GiB by default, so truncation paths can be driven from a test. Every
// helper returns null on failure; nothing throws.
#pragma once
#include <cstddef>

const size_t kDefaultFreeMemory = size_t(1) << 30;

// The memory of one run: its bound and its fault hook.
struct HostMemory {
  size_t bound;       // the largest block handed out
  int failCountdown;  // allocations until the injected failure; 0: none
  bool failFired;     // the injected failure happened since it was set
};

// The bound from TABIRO_FREE_MEMORY as it is now; no failure injected.
void openHostMemory(HostMemory* m);
// Makes m the memory the helpers below use (null: the program's own,
// made from the environment at its first use); returns the one it
// replaces. A test that sets the bound makes a fresh record.
HostMemory* useHostMemory(HostMemory* m);

// The largest block the host will hand out: the bound of the memory in
// use. Allocations never read the environment.
size_t hostFreeMemory();

// Whether a block of size would be granted now (within the bound and not
// the injected failure); a granted call counts as an allocation. Blocks
// that are no malloc block (a file view) ask this first, so the bound and
// the fault hook hold for them too.
bool hostGrantBlock(size_t size);

// malloc/realloc/free, refusing any block above hostFreeMemory().
void* hostAlloc(size_t size);
void* hostRealloc(void* block, size_t size);
void hostFree(void* block);
// A copy of text (of its first length bytes, then a NUL) in a hostAlloc
// block; null without memory.
char* hostStrdup(const char* text);
char* hostStrndup(const char* text, size_t length);

// Fault injection: the nth allocation from now (hostAlloc or hostRealloc)
// fails; 0 switches it off.
void hostFailAllocationAt(int n);
// Whether the failure last set has happened: a loop over n runs until a
// run makes fewer allocations than n, so allocations added later are
// covered too.
bool hostAllocationFailureFired();
