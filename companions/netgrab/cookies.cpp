#include "companions/netgrab/cookies.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/private_folder.h"

namespace {

const int kExpiryField = 4;  // domain, subdomains, path, secure, expiry, ...

// A malloc'ed copy of the directory part of path ("." for a bare name).
char* directoryOf(const char* path) {
  const char* slash = strrchr(path, '/');
  if (!slash) return strdup(".");
  size_t n = slash == path ? 1 : size_t(slash - path);
  char* dir = static_cast<char*>(malloc(n + 1));
  if (!dir) return nullptr;
  memcpy(dir, path, n);
  dir[n] = '\0';
  return dir;
}

// The jar's folder is made 0700 when missing (the XDG data base included,
// which is meant to be private too) and must pass the browser's own
// private-folder check: a link, another's folder or one open to others is
// refused.
NetgrabMessage prepareDirectory(const char* path) {
  char* dir = directoryOf(path);
  if (!dir) return kMsgNoMemory;
  bool usable = hostPreparePrivateFolder(dir, nullptr) == kFolderPrivate;
  free(dir);
  return usable ? kMsgTransfer : kMsgCookieDirectory;
}

// A missing jar is an empty one; anything else must be read whole, or
// the rewrite at the end would lose the user's cookies.
bool jarReadable(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return ok;
}

NetgrabMessage prepareJar(const char* path) {
  NetgrabMessage m = prepareDirectory(path);
  if (m != kMsgTransfer) return m;
  return jarReadable(path) ? kMsgTransfer : kMsgCookieJar;
}

bool usableLine(const char* line) { return !strpbrk(line, "\r\n"); }

// ---- the bounds: which cookies are kept, oldest first
//
// A cookie is its domain, path and name (fields 1, 3 and 6 of a jar line,
// the domain without "#HttpOnly_"). Its age is where the jars held it
// when this run read them (they are written oldest first), a cookie new
// in this run coming after all of those, in the engine's order, which for
// one host is the order they came in.

const char kHttpOnly[] = "#HttpOnly_";
const int kNameField = 5;

struct Text {
  const char* at;
  size_t length;
};

// What names a cookie: the flags, the expiry and the value may change
// without making another one.
struct CookieKey {
  Text domain, path, name;
};

struct Cookie {
  CookieKey key;
  Text host;    // the domain without its leading dot
  size_t age;   // smaller is older
  const char* line;
  bool kept;
};

// The key and host of a jar line; false for a comment or a short line.
bool cookieKey(const char* line, size_t length, CookieKey* key, Text* host) {
  const char* end = line + length;
  const char* p = line;
  if (length >= sizeof kHttpOnly - 1 && memcmp(p, kHttpOnly, sizeof kHttpOnly - 1) == 0)
    p += sizeof kHttpOnly - 1;
  else if (*p == '#')
    return false;
  Text fields[kNameField + 1];
  for (int i = 0; i <= kNameField; ++i) {
    const char* tab = static_cast<const char*>(memchr(p, '\t', size_t(end - p)));
    if (!tab) return false;  // the name is followed by its value
    fields[i] = Text{p, size_t(tab - p)};
    p = tab + 1;
  }
  *key = CookieKey{fields[0], fields[2], fields[kNameField]};
  bool dot = fields[0].length > 0 && fields[0].at[0] == '.';
  *host = Text{fields[0].at + dot, fields[0].length - dot};
  return true;
}

int compareTexts(const Text& a, const Text& b) {
  int c = memcmp(a.at, b.at, a.length < b.length ? a.length : b.length);
  if (c != 0) return c;
  return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
}

int compareKeys(const CookieKey& a, const CookieKey& b) {
  if (int c = compareTexts(a.domain, b.domain)) return c;
  if (int c = compareTexts(a.path, b.path)) return c;
  return compareTexts(a.name, b.name);
}

int compareHosts(const Text& a, const Text& b) {
  size_t n = a.length < b.length ? a.length : b.length;
  int c = strncasecmp(a.at, b.at, n);
  if (c != 0) return c;
  return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
}

struct Known {
  CookieKey key;
  size_t age;
};

// The jars as this run read them: their text and each cookie's place.
struct JarAges {
  char* text[2] = {nullptr, nullptr};
  Known* known = nullptr;
  size_t count = 0;
  ~JarAges() {
    free(text[0]);
    free(text[1]);
    free(known);
  }
};

// The whole file in a fresh buffer, NUL-ended; null when it cannot be read.
char* readWhole(const char* path, size_t* length) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  char* text = nullptr;
  size_t size = 0;
  *length = 0;
  for (;;) {
    if (*length + 1 >= size) {
      size_t grown = size ? size * 2 : 64 * 1024;
      char* more = static_cast<char*>(realloc(text, grown));
      if (!more) break;
      text = more;
      size = grown;
    }
    size_t got = fread(text + *length, 1, size - *length - 1, f);
    *length += got;
    if (got == 0) break;
  }
  fclose(f);
  if (text) text[*length] = '\0';
  return text;
}

int byKnownKey(const void* a, const void* b) {
  return compareKeys(static_cast<const Known*>(a)->key, static_cast<const Known*>(b)->key);
}

// The places of the cookies in the jars; a jar that cannot be read again
// gives none, and its cookies count as new.
bool readAges(const CookieJars& jars, JarAges* ages) {
  size_t lengths[2] = {0, 0}, lines = 0;
  const char* paths[2] = {jars.persistent, jars.session};
  for (int j = 0; j < 2; ++j) {
    ages->text[j] = readWhole(paths[j], &lengths[j]);
    for (size_t i = 0; ages->text[j] && i < lengths[j]; ++i) lines += ages->text[j][i] == '\n';
  }
  ages->known = static_cast<Known*>(malloc(sizeof(Known) * (lines + 2)));
  if (!ages->known) return false;
  for (int j = 0; j < 2; ++j) {
    for (char* p = ages->text[j]; p && *p;) {
      char* end = strchr(p, '\n');
      size_t n = end ? size_t(end - p) : strlen(p);
      if (n && p[n - 1] == '\r') --n;
      CookieKey key;
      Text host;
      if (cookieKey(p, n, &key, &host)) {
        ages->known[ages->count] = Known{key, ages->count};
        ++ages->count;
      }
      p = end ? end + 1 : p + n;
    }
  }
  qsort(ages->known, ages->count, sizeof(Known), byKnownKey);
  return true;
}

size_t ageOf(const JarAges& ages, const CookieKey& key, size_t newAge) {
  Known wanted{key, 0};
  const void* found = bsearch(&wanted, ages.known, ages.count, sizeof(Known), byKnownKey);
  return found ? static_cast<const Known*>(found)->age : newAge;
}

int byHostNewestFirst(const void* a, const void* b) {
  const Cookie* x = static_cast<const Cookie*>(a);
  const Cookie* y = static_cast<const Cookie*>(b);
  if (int c = compareHosts(x->host, y->host)) return c;
  return x->age == y->age ? 0 : x->age > y->age ? -1 : 1;
}

int byAge(const void* a, const void* b) {
  const Cookie* x = static_cast<const Cookie*>(a);
  const Cookie* y = static_cast<const Cookie*>(b);
  return x->age == y->age ? 0 : x->age < y->age ? -1 : 1;
}

// The newest kCookiesPerHost of each host, then the newest kCookiesInAll
// of those; the cookies come back oldest first.
void keepWithinBounds(Cookie* cookies, size_t count) {
  qsort(cookies, count, sizeof(Cookie), byHostNewestFirst);
  size_t sameHost = 0;
  for (size_t i = 0; i < count; ++i) {
    sameHost = i > 0 && compareHosts(cookies[i].host, cookies[i - 1].host) == 0 ? sameHost + 1 : 0;
    cookies[i].kept = sameHost < kCookiesPerHost;
  }
  qsort(cookies, count, sizeof(Cookie), byAge);
  size_t kept = 0;
  for (size_t i = count; i-- > 0;)
    if (cookies[i].kept && ++kept > kCookiesInAll) cookies[i].kept = false;
}

// The engine's cookies that go into the jars (session ones only when
// there is a session jar), each with its age, bounded; null when there
// is no memory, with *count 0 for an empty list.
Cookie* boundedCookies(const curl_slist* list, const CookieJars& jars, size_t* count) {
  *count = 0;
  size_t n = 0;
  for (const curl_slist* c = list; c; c = c->next) ++n;
  JarAges ages;
  Cookie* cookies = static_cast<Cookie*>(malloc(sizeof(Cookie) * (n + 1)));
  if (!cookies || !readAges(jars, &ages)) {
    free(cookies);
    return nullptr;
  }
  size_t next = 0;
  for (const curl_slist* c = list; c; c = c->next, ++next) {
    Cookie k{};
    if (!usableLine(c->data) || (isSessionCookie(c->data) && !jars.session)) continue;
    if (!cookieKey(c->data, strlen(c->data), &k.key, &k.host)) continue;
    k.line = c->data;
    cookies[(*count)++] = k;
  }
  for (size_t i = 0; i < *count; ++i) cookies[i].age = ageOf(ages, cookies[i].key, ages.count + i);
  keepWithinBounds(cookies, *count);
  return cookies;
}

// The kept lines of one kind into a fresh 0600 file renamed over path,
// so that a reader never sees half a jar.
int writeJar(const char* path, const Cookie* cookies, size_t count, bool session) {
  size_t n = strlen(path);
  char* temp = static_cast<char*>(malloc(n + sizeof ".XXXXXX"));
  if (!temp) return -1;
  memcpy(temp, path, n);
  memcpy(temp + n, ".XXXXXX", sizeof ".XXXXXX");
  int fd = mkstemp(temp);  // 0600
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    if (fd >= 0) {
      close(fd);
      unlink(temp);
    }
    free(temp);
    return -1;
  }
  bool ok = fputs("# Netscape HTTP Cookie File\n", f) >= 0;
  for (size_t i = 0; i < count && ok; ++i)
    if (cookies[i].kept && isSessionCookie(cookies[i].line) == session)
      ok = fprintf(f, "%s\n", cookies[i].line) >= 0;
  ok = fclose(f) == 0 && ok && rename(temp, path) == 0;
  if (!ok) unlink(temp);
  free(temp);
  return ok ? 0 : -1;
}

}  // namespace

bool isSessionCookie(const char* line) {
  const char* p = line;
  for (int i = 0; i < kExpiryField; ++i) {
    p = strchr(p, '\t');
    if (!p) return false;
    ++p;
  }
  return p[0] == '0' && (p[1] == '\t' || p[1] == '\0');
}

namespace {

JarStamp stampOf(const char* path) {
  JarStamp stamp;
  struct stat st;
  if (!path || stat(path, &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim;
  return stamp;
}

bool sameStamp(const JarStamp& a, const JarStamp& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       a.modified.tv_sec == b.modified.tv_sec &&
                       a.modified.tv_nsec == b.modified.tv_nsec);
}

bool samePath(const char* a, const char* b) { return a && b ? !strcmp(a, b) : a == b; }

char* copyOrNull(const char* text) { return text ? strdup(text) : nullptr; }

// The engine's cookies as one text, a line each (malloc'ed), or null.
char* joinedLines(const curl_slist* list) {
  size_t n = 1;
  for (const curl_slist* c = list; c; c = c->next) n += strlen(c->data) + 1;
  char* text = static_cast<char*>(malloc(n));
  if (!text) return nullptr;
  char* end = text;
  for (const curl_slist* c = list; c; c = c->next) {
    size_t length = strlen(c->data);
    memcpy(end, c->data, length);
    end[length] = '\n';
    end += length + 1;
  }
  *end = '\0';
  return text;
}

char* cookieLines(CURL* curl) {
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) return nullptr;
  char* text = joinedLines(list);
  curl_slist_free_all(list);
  return text;
}

// True when the engine still holds what the jars hold: the same jars,
// neither written since it read them. Without a session jar the session
// cookies go at the end of each order, so the jars are read for each.
bool memoryMatches(const CookieMemory& m, const CookieJars& jars) {
  return m.loaded && jars.session && samePath(m.persistent, jars.persistent) &&
         samePath(m.session, jars.session) &&
         sameStamp(m.persistentStamp, stampOf(jars.persistent)) &&
         sameStamp(m.sessionStamp, stampOf(jars.session));
}

// The jars read into the engine (emptied first when it is shared);
// memory, when given, says what it now holds. The files are stamped
// before they are read, so a write in between shows as a change.
void readJars(CURL* curl, const CookieJars& jars, CookieMemory* memory) {
  JarStamp persistent = stampOf(jars.persistent), session = stampOf(jars.session);
  if (memory) curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
  curl_easy_setopt(curl, CURLOPT_COOKIEFILE, jars.persistent);
  if (jars.session) curl_easy_setopt(curl, CURLOPT_COOKIEFILE, jars.session);
  // Loaded now, not at the first request, so that what is saved at the
  // end always started from the files, whatever happened in between.
  curl_easy_setopt(curl, CURLOPT_COOKIELIST, "RELOAD");
  if (!memory) return;
  forgetCookieMemory(memory);
  memory->persistent = copyOrNull(jars.persistent);
  memory->session = copyOrNull(jars.session);
  memory->persistentStamp = persistent;
  memory->sessionStamp = session;
  memory->lines = cookieLines(curl);
  memory->loaded = memory->persistent && (!jars.session || memory->session) && memory->lines;
}

// The engine's cookies as they were read: nothing to write.
bool unchangedSinceRead(const curl_slist* list, const CookieMemory* memory) {
  if (!memory || !memory->loaded) return false;
  char* lines = joinedLines(list);
  bool same = lines && !strcmp(lines, memory->lines);
  free(lines);
  return same;
}

}  // namespace

void forgetCookieMemory(CookieMemory* memory) {
  free(memory->persistent);
  free(memory->session);
  free(memory->lines);
  *memory = CookieMemory{};
}

int loadCookies(CURL* curl, const CookieJars& jars, NetgrabMessage* why, const char** detail,
                CookieMemory* memory) {
  if (!jars.persistent) {
    // No jar now: what an earlier order kept goes with it.
    if (memory && memory->loaded) curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
    if (memory) forgetCookieMemory(memory);
    return 0;
  }
  for (const char* path : {jars.persistent, jars.session}) {
    if (!path) continue;
    NetgrabMessage m = prepareJar(path);
    if (m == kMsgTransfer) continue;
    *why = m;
    *detail = path;
    return -1;
  }
  if (memory && memoryMatches(*memory, jars)) {
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the engine on, nothing read
    return 0;
  }
  readJars(curl, jars, memory);
  return 0;
}

int saveCookies(CURL* curl, const CookieJars& jars, const char** failedPath,
                CookieMemory* memory) {
  if (!jars.persistent) return 0;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
    *failedPath = jars.persistent;
    return -1;
  }
  if (unchangedSinceRead(list, memory)) {
    curl_slist_free_all(list);
    return 0;
  }
  size_t count = 0;
  Cookie* cookies = boundedCookies(list, jars, &count);
  int rc = 0;
  if (!cookies || writeJar(jars.persistent, cookies, count, false) != 0) {
    *failedPath = jars.persistent;
    rc = -1;
  } else if (jars.session && writeJar(jars.session, cookies, count, true) != 0) {
    *failedPath = jars.session;
    rc = -1;
  }
  free(cookies);
  curl_slist_free_all(list);
  // Written or not, the next order starts from the jars, as a run of its
  // own would.
  if (memory) memory->loaded = false;
  return rc;
}
