// The cache store (see store.h for the files). Copies are made under their
// final names but mean nothing until the entry file that names them is
// renamed into place; that rename is the one step that makes an entry,
// and a replaced entry is swapped for the new one in the same step.
#include "companions/tbcache/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "companions/tbcache/options.h"
#include "common/bytes.h"
#include "platform/bounded.h"
#include "platform/cache_transport.h"
#include "platform/file.h"

struct CacheEntry {
  uint64_t key;
  uint32_t seq;
  int64_t headerBytes;
  int64_t bodyBytes;
  uint64_t lastUse;  // larger is more recent
  int64_t mtime;     // of the entry file, only while opening
  char* url;
};

struct CacheStore {
  int dirFd;
  char dir[kCacheDirMax + 1];
  int64_t bound;
  int64_t total;
  CacheEntry* entries;
  int count;
  int capacity;
  uint32_t nextSeq;
  uint64_t clock;
  int64_t newestStamp;  // latest entry-file time given out, in ns
  int64_t maxAge;       // seconds; 0: none
};

namespace {

enum {
  kNameSize = 24,  // "%016X.e": 16 hex digits, ".e" and the NUL, with room
  kCopyChunk = 64 * 1024,
  kEntryHeadMax = 64,  // "tbcache 1\n" + sequence + two sizes
  kEntryTextMax = kEntryHeadMax + kCacheUrlMax,
};

const char kEntryMagic[] = "tbcache 1\n";

StoreStep gCrashStep = kStepNone;
int gFailWriteCountdown = 0;
bool gFailWriteFired = false;

bool crashHere(StoreStep step) {
  if (gCrashStep != step) return false;
  gCrashStep = kStepNone;
  return true;
}

bool injectedWriteFailure() {
  if (gFailWriteCountdown <= 0 || --gFailWriteCountdown > 0) return false;
  gFailWriteFired = true;
  errno = ENOSPC;
  return true;
}

uint64_t urlKey(const char* url) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p)
    h = (h ^ *p) * 0x100000001b3ull;
  return h;
}

// Local pages are read from disk every time, so a bookmark file shown
// after it changed is never stale.
bool storableUrl(const char* url) {
  return *url && strncasecmp(url, "file:", 5) != 0 && strncasecmp(url, "ngres:", 6) != 0;
}

// The part of a response header file read to decide whether to keep it.
constexpr size_t kHeadRead = 64 * 1024;

bool hasToken(const char* value, const char* token) {
  size_t n = strlen(token);
  for (const char* p = value; (p = strcasestr(p, token)) != nullptr; p += n) {
    bool starts = p == value || strchr(" \t,", p[-1]);
    bool ends = !p[n] || strchr(" \t,;=\r\n", p[n]);
    if (starts && ends) return true;
  }
  return false;
}

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// "max-age=0" among the directives (any number of zeros, quoted or not).
bool maxAgeZero(const char* value) {
  for (const char* p = value; (p = strcasestr(p, "max-age")) != nullptr; p += 7) {
    if (p != value && !strchr(" \t,", p[-1])) continue;
    const char* q = p + 7;
    q += strspn(q, " \t");
    if (*q != '=') continue;
    ++q;
    q += strspn(q, " \t");
    if (*q == '"') ++q;
    if (!isDigitByte(*q)) continue;
    q += strspn(q, "0");
    if (!isDigitByte(*q)) return true;
  }
  return false;
}

// Directives that keep the answer from disk, or say it must be asked for
// again each time: no-cache, max-age=0.
bool refusedByCacheControl(const char* value) {
  return hasToken(value, "no-store") || hasToken(value, "private") ||
         hasToken(value, "no-cache") || maxAgeZero(value);
}

// An answer that differs by the cookies sent (or by anything at all) is
// not the answer to the next request: the jar may have changed since.
bool refusedByVary(const char* value) { return hasToken(value, "cookie") || hasToken(value, "*"); }

// The header line starting at line names the field (its colon included).
bool isField(const char* line, const char* name) { return strncasecmp(line, name, strlen(name)) == 0; }

// Only a 200 is kept: any other answer (a 404 above all) is the server's
// word for now, and a later visit must ask again. A response that says
// no-store or private is not for a shared copy on disk either. Nor is
// one that must be asked for again each time (no-cache, max-age=0, Vary
// by the cookies): a copy would be served without asking, so none is
// kept, validator or not.
bool storableResponse(int fd) {
  static char head[kHeadRead + 1];
  size_t n = 0;
  long got;
  while (n < kHeadRead && (got = hostRead(fd, head + n, kHeadRead - n)) > 0) n += size_t(got);
  head[n] = '\0';
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  const char* space = strchr(head, ' ');
  if (strncmp(head, "HTTP/", 5) != 0 || !space || strncmp(space + 1, "200", 3) != 0 ||
      (space[4] && !strchr(" \r\n", space[4])))
    return false;
  for (char* line = strchr(head, '\n'); line; line = strchr(line, '\n')) {
    ++line;
    bool control = isField(line, "Cache-Control:");
    if (!control && !isField(line, "Vary:")) continue;
    char* value = line + (control ? 14 : 5);
    char* end = line + strcspn(line, "\r\n");
    char saved = *end;
    *end = '\0';
    bool refused = control ? refusedByCacheControl(value) : refusedByVary(value);
    *end = saved;
    if (refused) return false;
  }
  return true;
}

void dataName(uint32_t seq, char kind, char* out) {
  snprintf(out, kNameSize, "%08" PRIX32 ".%c", seq, kind);
}
void entryName(uint64_t key, char* out) { snprintf(out, kNameSize, "%016" PRIX64 ".e", key); }

// Marks an entry as just used. Each stamp is later than every earlier
// one, even within one clock tick, so a restart sees the true use order.
void stampUse(CacheStore* s, uint64_t key) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t t = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  if (t <= s->newestStamp) t = s->newestStamp + 1;
  s->newestStamp = t;
  struct timespec times[2] = {{time_t(t / 1000000000), long(t % 1000000000)},
                              {time_t(t / 1000000000), long(t % 1000000000)}};
  char name[kNameSize];
  entryName(key, name);
  utimensat(s->dirFd, name, times, AT_SYMLINK_NOFOLLOW);
}

bool writeAll(int fd, const char* p, size_t n) {
  if (injectedWriteFailure()) return false;
  return hostWrite(fd, p, n) == long(n);
}

// A regular file named by an absolute path, opened without blocking on a
// FIFO or a device; -1 otherwise.
int openSource(const char* path, int64_t* size) {
  if (path[0] != '/') return -1;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return -1;
  }
  *size = st.st_size;
  return fd;
}

// Copies src into a new file of the directory, at most limit bytes, on disk
// before it returns.
StoreResult copyInto(CacheStore* s, const char* name, int src, int64_t limit, int64_t* bytes) {
  int out = openat(s->dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return kStoreWriteFailed;
  static char buf[kCopyChunk];
  StoreResult r = kStoreOk;
  *bytes = 0;
  for (ssize_t got; r == kStoreOk && (got = hostRead(src, buf, sizeof buf)) != 0;) {
    if (got < 0)
      r = kStoreSourceUnreadable;
    else if ((*bytes += got) > limit)
      r = kStoreTooLarge;  // it grew while we copied
    else if (!writeAll(out, buf, size_t(got)))
      r = kStoreWriteFailed;
  }
  if (r == kStoreOk && fsync(out) != 0) r = kStoreWriteFailed;
  close(out);
  return r;
}

int formatEntryHead(char* out, uint32_t seq, int64_t headerBytes, int64_t bodyBytes) {
  return snprintf(out, kEntryHeadMax, "%s%08" PRIX32 "\n%" PRId64 "\n%" PRId64 "\n", kEntryMagic,
                  seq, headerBytes, bodyBytes);
}

StoreResult writeEntryText(CacheStore* s, const char* name, const CacheEntry* e) {
  int out = openat(s->dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return kStoreWriteFailed;
  char head[kEntryHeadMax];
  int n = formatEntryHead(head, e->seq, e->headerBytes, e->bodyBytes);
  bool ok =
      writeAll(out, head, size_t(n)) && writeAll(out, e->url, strlen(e->url)) && fsync(out) == 0;
  close(out);
  return ok ? kStoreOk : kStoreWriteFailed;
}

void removeData(CacheStore* s, uint32_t seq) {
  char name[kNameSize];
  dataName(seq, 'h', name);
  unlinkat(s->dirFd, name, 0);
  dataName(seq, 'b', name);
  unlinkat(s->dirFd, name, 0);
}

// The entry file goes first, so a crash between the steps leaves copies
// that nothing names, never an entry without its copies.
void dropEntry(CacheStore* s, int i) {
  CacheEntry* e = &s->entries[i];
  char name[kNameSize];
  entryName(e->key, name);
  unlinkat(s->dirFd, name, 0);
  removeData(s, e->seq);
  s->total -= e->headerBytes + e->bodyBytes;
  free(e->url);
  *e = s->entries[--s->count];
}

int findEntry(const CacheStore* s, uint64_t key) {
  for (int i = 0; i < s->count; ++i)
    if (s->entries[i].key == key) return i;
  return -1;
}

void dropUrl(CacheStore* s, const char* url) {
  int i = findEntry(s, urlKey(url));
  if (i >= 0 && strcmp(s->entries[i].url, url) == 0) dropEntry(s, i);
}

bool growEntries(CacheStore* s) {
  if (s->count < s->capacity) return true;
  int capacity = s->capacity ? s->capacity * 2 : 64;
  void* grown = realloc(s->entries, sizeof(CacheEntry) * size_t(capacity));
  if (!grown) return false;
  s->entries = static_cast<CacheEntry*>(grown);
  s->capacity = capacity;
  return true;
}

void evictDownToBound(CacheStore* s) {
  while (s->total > s->bound && s->count > 0) {
    int oldest = 0;
    for (int i = 1; i < s->count; ++i)
      if (s->entries[i].lastUse < s->entries[oldest].lastUse) oldest = i;
    dropEntry(s, oldest);
  }
}

// The new entry is committed on disk: put it in the table in place of the
// one it replaced (whose copies are now named by nothing).
bool addCommitted(CacheStore* s, CacheEntry* e) {
  int i = findEntry(s, e->key);
  if (i >= 0) {
    removeData(s, s->entries[i].seq);
    s->total -= s->entries[i].headerBytes + s->entries[i].bodyBytes;
    free(s->entries[i].url);
  } else if (growEntries(s)) {
    i = s->count++;
  } else {
    return false;
  }
  s->entries[i] = *e;
  s->total += e->headerBytes + e->bodyBytes;
  return true;
}

// The copies, the entry text and the rename, each checked for a crash.
StoreResult writeEntry(CacheStore* s, CacheEntry* e, int header, int body) {
  char name[kNameSize], temp[kNameSize];
  dataName(e->seq, 'h', name);
  StoreResult r = copyInto(s, name, header, s->bound, &e->headerBytes);
  if (r == kStoreOk && crashHere(kStepHeaderCopied)) return kStoreCrashed;
  dataName(e->seq, 'b', name);
  if (r == kStoreOk) r = copyInto(s, name, body, s->bound - e->headerBytes, &e->bodyBytes);
  if (r == kStoreOk && crashHere(kStepBodyCopied)) return kStoreCrashed;
  dataName(e->seq, 't', temp);
  if (r == kStoreOk) r = writeEntryText(s, temp, e);
  if (r == kStoreOk && crashHere(kStepEntryWritten)) return kStoreCrashed;
  entryName(e->key, name);
  if (r == kStoreOk && (renameat(s->dirFd, temp, s->dirFd, name) != 0 || fsync(s->dirFd) != 0))
    r = kStoreWriteFailed;
  if (r == kStoreOk && crashHere(kStepRenamed)) return kStoreCrashed;
  if (r != kStoreOk) {
    unlinkat(s->dirFd, temp, 0);
    removeData(s, e->seq);
  }
  return r;
}

// ---- opening: reading the entries back and clearing what is left over

bool parseSeqName(const char* name, char kind, uint32_t* seq) {
  unsigned v;
  int used = 0;
  if (strlen(name) != 10 || name[8] != '.' || name[9] != kind) return false;
  if (sscanf(name, "%8X%n", &v, &used) != 1 || used != 8) return false;
  for (int i = 0; i < 8; ++i)
    if (!isUpperHexDigit(name[i])) return false;
  *seq = v;
  return true;
}

bool isEntryName(const char* name) {
  if (strlen(name) != 18 || strcmp(name + 16, ".e") != 0) return false;
  for (int i = 0; i < 16; ++i)
    if (!isUpperHexDigit(name[i])) return false;
  return true;
}

enum ReadEntry { kEntryBad, kEntryGood, kEntryNoMemory };

// An entry file, read and checked against its name.
ReadEntry readEntryFile(CacheStore* s, const char* name, CacheEntry* e) {
  static char text[kEntryTextMax + 2];
  int fd = openat(s->dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kEntryBad;
  ssize_t n = 0, got;
  while (n < ssize_t(sizeof text - 1) && (got = hostRead(fd, text + n, sizeof text - 1 - n)) > 0)
    n += got;
  struct stat st;
  bool statted = fstat(fd, &st) == 0;
  close(fd);
  text[n > 0 ? n : 0] = '\0';
  unsigned seq;
  long long hb, bb;
  char head[kEntryHeadMax];
  if (!statted || n <= 0 || sscanf(text, "tbcache 1\n%8X\n%lld\n%lld\n", &seq, &hb, &bb) != 3)
    return kEntryBad;
  int headLen = formatEntryHead(head, seq, hb, bb);
  const char* url = text + headLen;
  if (hb < 0 || bb < 0 || strncmp(text, head, size_t(headLen)) != 0 || !*url ||
      strlen(text) != size_t(n) || strlen(url) > kCacheUrlMax)
    return kEntryBad;
  *e = CacheEntry{urlKey(url), seq, hb,
                  bb,          0,   int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                  nullptr};
  char expected[kNameSize];
  entryName(e->key, expected);
  if (strcmp(expected, name) != 0) return kEntryBad;
  return (e->url = strdup(url)) ? kEntryGood : kEntryNoMemory;
}

bool copiesIntact(const CacheStore* s, const CacheEntry* e) {
  char name[kNameSize];
  struct stat h, b;
  dataName(e->seq, 'h', name);
  if (fstatat(s->dirFd, name, &h, AT_SYMLINK_NOFOLLOW) != 0) return false;
  dataName(e->seq, 'b', name);
  if (fstatat(s->dirFd, name, &b, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(h.st_mode) && S_ISREG(b.st_mode) && h.st_size == e->headerBytes &&
         b.st_size == e->bodyBytes;
}

void noteSeq(CacheStore* s, uint32_t seq) {
  if (seq >= s->nextSeq) s->nextSeq = seq + 1;
}

// One directory entry of the first pass: entries are read, half-written
// entry texts removed.
bool readOne(CacheStore* s, const char* name) {
  uint32_t seq;
  if (parseSeqName(name, 't', &seq)) {
    unlinkat(s->dirFd, name, 0);
    noteSeq(s, seq);
    return true;
  }
  if (parseSeqName(name, 'h', &seq) || parseSeqName(name, 'b', &seq)) {
    noteSeq(s, seq);
    return true;
  }
  if (!isEntryName(name)) return true;  // not ours: left alone
  CacheEntry e{};
  ReadEntry got = readEntryFile(s, name, &e);
  if (got == kEntryNoMemory) return false;
  if (got == kEntryBad || !copiesIntact(s, &e)) {
    unlinkat(s->dirFd, name, 0);  // its copies go with the orphans
    free(e.url);
    return true;
  }
  if (!growEntries(s)) {
    free(e.url);
    return false;
  }
  noteSeq(s, e.seq);
  s->entries[s->count++] = e;
  s->total += e.headerBytes + e.bodyBytes;
  return true;
}

bool seqInUse(const CacheStore* s, uint32_t seq) {
  for (int i = 0; i < s->count; ++i)
    if (s->entries[i].seq == seq) return true;
  return false;
}

// Calls each for every name in the directory: kOpenOk, kOpenNoMemory when
// each said so, kOpenUnusable when the directory cannot be read.
StoreOpenResult forEachName(CacheStore* s, bool (*each)(CacheStore*, const char*), int* error) {
  int fd = dup(s->dirFd);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    *error = errno;
    if (fd >= 0) close(fd);
    return kOpenUnusable;
  }
  rewinddir(d);
  StoreOpenResult r = kOpenOk;
  while (struct dirent* de = readdir(d))
    if (!each(s, de->d_name)) r = kOpenNoMemory;
  closedir(d);
  return r;
}

// Second pass: copies that no entry names were left by an interrupted
// store or an interrupted eviction.
bool removeOrphan(CacheStore* s, const char* name) {
  uint32_t seq;
  if ((parseSeqName(name, 'h', &seq) || parseSeqName(name, 'b', &seq)) && !seqInUse(s, seq))
    unlinkat(s->dirFd, name, 0);
  return true;
}

int byMtime(const void* a, const void* b) {
  const CacheEntry* x = static_cast<const CacheEntry*>(a);
  const CacheEntry* y = static_cast<const CacheEntry*>(b);
  if (x->mtime != y->mtime) return x->mtime < y->mtime ? -1 : 1;
  return x->seq < y->seq ? -1 : x->seq > y->seq;
}

// Use order survives a restart in the entry files' times.
void orderByUse(CacheStore* s) {
  if (s->count > 0) qsort(s->entries, size_t(s->count), sizeof(CacheEntry), byMtime);
  for (int i = 0; i < s->count; ++i) s->entries[i].lastUse = ++s->clock;
  if (s->count > 0) s->newestStamp = s->entries[s->count - 1].mtime;
}

bool makeDirs(const char* dir) {
  char path[PATH_MAX];
  if (boundedCopy(path, sizeof path, dir) >= sizeof path) return false;
  for (char* p = path + 1;; ++p) {
    if (*p != '/' && *p != '\0') continue;
    char c = *p;
    *p = '\0';
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    if (c == '\0') return true;
    *p = c;
  }
}

// Ours and closed to others: nobody else can plant or read an entry.
StoreOpenResult checkDir(int fd, int* error) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = errno;
    return kOpenUnusable;
  }
  if (st.st_uid != getuid() || (st.st_mode & 022) != 0) {
    *error = EPERM;
    return kOpenUnusable;
  }
  if (faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    *error = errno;
    return kOpenUnusable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK ? kOpenBusy : (*error = errno, kOpenUnusable);
  return kOpenOk;
}

// The longest start of path that exists, resolved; tail is where the
// rest begins.
bool resolveExisting(char* path, char* real, const char** tail) {
  for (char* cut = path + strlen(path);;) {
    char c = *cut;
    *cut = '\0';
    bool ok = realpath(cut == path ? (path[0] == '/' ? "/" : ".") : path, real) != nullptr;
    *cut = c;
    if (ok) {
      *tail = cut;
      return true;
    }
    if (cut == path) return false;
    while (cut > path && *--cut != '/') {}
  }
}

// One name of a path not made yet, added to the real path out: "." is
// nothing, ".." the parent (nothing there is a link yet). False when out
// would overfill.
bool addName(char* out, const char* name, size_t n) {
  if (n == 0 || (n == 1 && name[0] == '.')) return true;
  if (n == 2 && name[0] == '.' && name[1] == '.') {
    char* up = strrchr(out, '/');
    up[up == out] = '\0';
    return true;
  }
  char one[PATH_MAX];
  boundedCopy(one, n + 1, name);
  if (strcmp(out, "/") != 0 && boundedAppend(out, PATH_MAX, "/") >= PATH_MAX) return false;
  return boundedAppend(out, PATH_MAX, one) < PATH_MAX;
}

// Whether the real path dir will have once makeDirs has made it is too
// long: the part that exists resolved, the missing rest added name by
// name. False when it cannot be worked out (opening says why).
bool nameTooLongAhead(const char* dir) {
  char path[PATH_MAX], real[PATH_MAX];
  const char* rest = nullptr;
  if (boundedCopy(path, sizeof path, dir) >= sizeof path) return true;
  if (!resolveExisting(path, real, &rest)) return false;
  for (const char* p = rest; *p; p += strspn(p, "/")) {
    size_t n = strcspn(p, "/");
    if (!addName(real, p, n)) return true;
    p += n;
  }
  return strlen(real) > kCacheDirMax;
}

StoreOpenResult openDir(const char* dir, CacheStore* s, int* error) {
  char real[PATH_MAX];
  // Measured before anything is made: a refused name leaves no directory.
  if (nameTooLongAhead(dir)) return kOpenNameTooLong;
  if (!makeDirs(dir) || !realpath(dir, real)) {
    *error = errno;
    return kOpenUnusable;
  }
  if (strlen(real) > kCacheDirMax) return kOpenNameTooLong;
  boundedCopy(s->dir, sizeof s->dir, real);
  s->dirFd = open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s->dirFd < 0) {
    *error = errno;
    return kOpenUnusable;
  }
  return checkDir(s->dirFd, error);
}

}  // namespace

StoreOpenResult openStore(const char* dir, int64_t sizeBound, CacheStore** out, int* error) {
  *out = nullptr;
  *error = 0;
  CacheStore* s = static_cast<CacheStore*>(calloc(1, sizeof(CacheStore)));
  if (!s) return kOpenNoMemory;
  s->dirFd = -1;
  s->bound = sizeBound;
  StoreOpenResult r = openDir(dir, s, error);
  if (r == kOpenOk) r = forEachName(s, readOne, error);
  if (r != kOpenOk) {
    closeStore(s);
    return r;
  }
  forEachName(s, removeOrphan, error);
  orderByUse(s);
  evictDownToBound(s);
  *out = s;
  return kOpenOk;
}

void closeStore(CacheStore* s) {
  if (!s) return;
  for (int i = 0; i < s->count; ++i) free(s->entries[i].url);
  free(s->entries);
  if (s->dirFd >= 0) close(s->dirFd);  // the lock goes with the last copy of it
  free(s);
}

StoreResult storeEntry(CacheStore* s, const char* url, const char* headerPath,
                       const char* bodyPath) {
  if (!storableUrl(url) || strlen(url) > kCacheUrlMax) return kStoreRefusedUrl;
  int64_t headerSize = 0, bodySize = 0;
  int header = openSource(headerPath, &headerSize);
  int body = header >= 0 ? openSource(bodyPath, &bodySize) : -1;
  StoreResult r = body < 0                           ? kStoreSourceUnreadable
                  : headerSize + bodySize > s->bound ? kStoreTooLarge
                  : !storableResponse(header)        ? kStoreRefusedResponse
                                                     : kStoreOk;
  // The server's latest word for the URL is not to keep it: an older copy
  // would be served in its place.
  if (r == kStoreRefusedResponse) dropUrl(s, url);
  char* copy = r == kStoreOk ? strdup(url) : nullptr;
  if (r == kStoreOk && !copy) r = kStoreWriteFailed;
  CacheEntry e{urlKey(url), s->nextSeq++, 0, 0, ++s->clock, 0, copy};
  if (r == kStoreOk) r = writeEntry(s, &e, header, body);
  if (header >= 0) close(header);
  if (body >= 0) close(body);
  if (r == kStoreOk && !addCommitted(s, &e)) r = kStoreWriteFailed;
  if (r != kStoreOk) {
    free(copy);
    return r;
  }
  stampUse(s, e.key);
  evictDownToBound(s);
  return kStoreOk;
}

void setStoreMaxAge(CacheStore* s, int64_t seconds) { s->maxAge = seconds > 0 ? seconds : 0; }

namespace {

// The age of an entry: since its header copy was made.
bool tooOld(const CacheStore* s, const CacheEntry* e) {
  if (s->maxAge <= 0) return false;
  char name[kNameSize];
  dataName(e->seq, 'h', name);
  struct stat st;
  if (fstatat(s->dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  return int64_t(time(nullptr)) - int64_t(st.st_mtime) > s->maxAge;
}

}  // namespace

int lookUpEntry(CacheStore* s, const char* url, char* headerPath, char* bodyPath, size_t size) {
  int i = findEntry(s, urlKey(url));
  if (i < 0 || strcmp(s->entries[i].url, url) != 0) return -1;
  CacheEntry* e = &s->entries[i];
  // Changed behind our back (never half an answer), or past its age.
  if (!copiesIntact(s, e) || tooOld(s, e)) {
    dropEntry(s, i);
    return -1;
  }
  if (size_t(snprintf(headerPath, size, "%s/%08" PRIX32 ".h", s->dir, e->seq)) >= size ||
      size_t(snprintf(bodyPath, size, "%s/%08" PRIX32 ".b", s->dir, e->seq)) >= size)
    return -1;
  e->lastUse = ++s->clock;
  stampUse(s, e->key);
  return 0;
}

int storeEntryCount(const CacheStore* s) { return s->count; }
int64_t storeTotalBytes(const CacheStore* s) { return s->total; }

void storeCrashAt(StoreStep step) { gCrashStep = step; }
void storeFailWriteAt(int n) {
  gFailWriteCountdown = n > 0 ? n : 0;
  gFailWriteFired = false;
}

bool storeWriteFailureFired() { return gFailWriteFired; }
