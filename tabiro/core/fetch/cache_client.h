// The resident cache program's client side: loading it as a child, the
// three interrupt functions, and releasing it. While it is not loaded
// every call does nothing or reports "not found".
#pragma once
#include <cstdint>

// Whether the cache program is resident, and on which interrupt; the
// browser record holds the one in use.
struct CacheClient {
  bool loaded;
  uint8_t interrupt;
  bool loadFailed;  // the program was set but did not go resident
  bool loadSaid;    // ...and the user has been told on the page
  bool stuckSaid;   // a reply timed out and the user has been told
};
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
CacheClient* useCacheClient(CacheClient* part);
CacheClient& currentCacheClient();

// Runs path with "/I%02X" and argument; 0 (resident) sets the loaded
// flag. Returns the low 8 bits of the exit status, or 255 when the
// program cannot be run.
int loadCacheProgram(const char* path, const char* argument, uint8_t interruptNumber);
// Function 1, then the two block frees, then "machtype = %x\n".
void releaseCacheProgram();
void cacheStore(const char* url, const char* headerPath, const char* bodyPath);
// 0 when found, with *headerPath and *bodyPath set to kPathField-byte result
// buffers; -1 when not loaded; any other value: not found.
int cacheLookUp(const char* url, const char** headerPath, const char** bodyPath);
bool cacheProgramLoaded();
// What the user has not yet been told about the cache (it could not be
// loaded; it stopped answering and the run goes on without it), once
// each; null when nothing. The text stands on the bottom line of a page,
// where it is seen, not on the screen the browser's own hides.
const char* takeCacheNotice();
