// The host's memory bound and allocation helpers. There is no 640 KB arena:
// "the largest free block" is a bound that TABIRO_FREE_MEMORY (bytes) sets,
// 1 GiB by default, so truncation paths can be driven from a test. Every
// helper returns null on failure; nothing throws.
#pragma once
#include <cstddef>

const size_t kDefaultFreeMemory = size_t(1) << 30;

// The largest block the host will hand out. TABIRO_FREE_MEMORY is read at
// the first call and kept.
size_t hostFreeMemory();
// Reads the variable again at the next call (for tests that change it).
void hostResetFreeMemory();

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
