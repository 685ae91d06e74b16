// The cache store: one directory of entries, each a copy of a response
// header file and a body under its URL, bounded in size with the least
// recently used entries evicted first.
//
// Files in the directory (names short so that answers fit the browser's path fields):
//   SSSSSSSS.h, SSSSSSSS.b   header and body copies, S a hex sequence number
//   KKKKKKKKKKKKKKKK.e       the entry: sequence, sizes, URL; K hashes the URL
//   SSSSSSSS.t               an entry being written
// An entry exists once its .e file has been renamed into place, after both
// copies and the entry text are on disk; anything else found at start-up is
// left over from an interrupted store and is removed. The directory stays
// locked (flock) while a store has it open.
#pragma once
#include <cstddef>
#include <cstdint>

enum StoreResult {
  kStoreOk = 0,
  kStoreRefusedUrl,        // empty, or a local (file:, ngres:) URL
  kStoreRefusedResponse,   // not a 200, Cache-Control says no-store, private,
                           // no-cache or max-age=0, or Vary names Cookie or *;
                           // an older entry of the URL goes
  kStoreSourceUnreadable,  // a file missing, unreadable, not a regular file,
                           // or not named by an absolute path
  kStoreTooLarge,          // the two files exceed the size bound
  kStoreWriteFailed,       // the cache directory took no copy (disk full...)
  kStoreCrashed,           // fault injection: stopped as a crash would
};

enum StoreOpenResult {
  kOpenOk = 0,
  kOpenNameTooLong,  // answers would not fit the browser's path field
  kOpenUnusable,     // cannot be made, not a directory, not ours, open to others
  kOpenBusy,         // another store holds it
  kOpenNoMemory,
};

// Where a store stops when told to crash (fault injection).
enum StoreStep {
  kStepNone = 0,
  kStepHeaderCopied,
  kStepBodyCopied,
  kStepEntryWritten,  // the .t file is complete, not yet renamed
  kStepRenamed,       // committed, the old copies not yet removed
};

struct CacheEntry;
struct CacheStore;

// Opens (making it when needed, mode 0700) and locks dir, reads its
// entries, removes what interrupted stores left, and evicts down to
// sizeBound. *error gets errno for kOpenUnusable.
StoreOpenResult openStore(const char* dir, int64_t sizeBound, CacheStore** out, int* error);
// Entries older than seconds (by the time their copy was made) are no
// answer: a look-up drops them, so the page is fetched anew. 0: no bound.
void setStoreMaxAge(CacheStore* store, int64_t seconds);
// Closes without touching the files.
void closeStore(CacheStore* store);

StoreResult storeEntry(CacheStore* store, const char* url, const char* headerPath,
                       const char* bodyPath);
// 0 with the paths of the copies (each at most kPathMax characters), or -1.
int lookUpEntry(CacheStore* store, const char* url, char* headerPath, char* bodyPath, size_t size);

int storeEntryCount(const CacheStore* store);
int64_t storeTotalBytes(const CacheStore* store);

// Fault injection: the next store stops at step as a crash would; and the
// nth write to the cache directory from now fails with ENOSPC. 0 switches
// either off.
void storeCrashAt(StoreStep step);
void storeFailWriteAt(int n);
// Whether the write failure last set has happened.
bool storeWriteFailureFired();
