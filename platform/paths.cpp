// The two path flavours, the file URL forms, and the program's own path.
#include "platform/paths.h"

#include "platform/bounded.h"
#include "platform/program_search.h"
#include "platform/text_code.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// Bytes the character at p takes: a lead byte takes the byte after it.
size_t charLength(const char* p, const char* end) {
  return textStepLength(hostTextCode(), p, size_t(end - p));
}

// A bounded writer: keeps at most size - 1 bytes and notes when it cut.
struct Out {
  char* buf;
  size_t size;
  size_t used;
  bool cut;
};

// One byte of buf is held back for the final NUL, so size 4 keeps three bytes. A size of 0 keeps
// none and sets cut at the first byte. Once set, cut stays set.
void put(Out* o, char c) {
  if (o->used + 1 < o->size) o->buf[o->used++] = c;
  else o->cut = true;
}

void putText(Out* o, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) put(o, text[i]);
}

// The NUL always fits because put stops used at size - 1; with size 0 nothing is written at all.
int finish(Out* o) {
  if (o->size) o->buf[o->used] = '\0';
  return o->cut ? -1 : 0;
}

// Copies [p, end) mapping single-byte from to to, trail bytes untouched.
void putMapped(Out* o, const char* p, const char* end, const char* from, const char* to) {
  while (p < end) {
    size_t n = charLength(p, end);
    // Only one-byte characters are looked up, so a trail byte of 0x5C or 0x7C is copied with its
    // lead byte. strchr also matches the NUL that ends from, hence the test of *p below.
    const char* hit = n == 1 ? strchr(from, *p) : nullptr;
    if (hit && *p) put(o, to[hit - from]);
    else putText(o, p, n);
    p += n;
  }
}

// The running program's path and directory, set once from its arguments.
char gProgramPath[PATH_MAX];
char gProgramDir[PATH_MAX];

// The length includes the slash: "/usr/bin/x" has its last one at index 8, so 9 bytes,
// "/usr/bin/", are copied. An empty path gives an empty directory.
void setProgramDir() {
  const char* slash = strrchr(gProgramPath, '/');
  size_t len = slash ? size_t(slash - gProgramPath) + 1 : 0;
  memcpy(gProgramDir, gProgramPath, len);
  gProgramDir[len] = '\0';
}

}  // namespace

char pathSeparator(PathFlavour flavour) { return flavour == kPathDos ? '\\' : '/'; }

// Walks from the start, since a trail byte cannot be told from a separator by looking at the last
// byte alone. Empty text leaves last null and gives false.
bool endsWithSeparator(const char* text, PathFlavour flavour) {
  const char* end = text + strlen(text);
  const char* last = nullptr;
  for (const char* p = text; p < end; p += charLength(p, end)) last = p;
  return last && charLength(last, end) == 1 && *last == pathSeparator(flavour);
}

int localPathFromUrlPath(const char* urlPath, size_t length, char* out, size_t size,
                         PathFlavour flavour) {
  Out o = {out, size, 0, false};
  if (length == 0 || urlPath[0] != '/') {
    finish(&o);
    return -1;
  }
  // The two strings pair by position, so "/c|/doc/a.htm" loses its first byte and becomes
  // "c:\doc\a.htm".
  if (flavour == kPathDos) putMapped(&o, urlPath + 1, urlPath + length, "/|", "\\:");
  else putText(&o, urlPath, length);
  return finish(&o);
}

int localPathFromFileUrl(const char* url, char* out, size_t size, PathFlavour flavour) {
  const char* scheme = "file://";
  if (strncasecmp(url, scheme, strlen(scheme)) != 0) {
    if (size) out[0] = '\0';
    return -1;
  }
  const char* path = strchr(url + strlen(scheme), '/');
  // With no "/" after the host the path is empty, which localPathFromUrlPath refuses with -1 after
  // ending out.
  if (!path) path = url + strlen(url);
  return localPathFromUrlPath(path, strlen(path), out, size, flavour);
}

const char* localPartOfUrlPath(const char* urlPath, PathFlavour flavour) {
  // The test for an empty path keeps the result from pointing past the NUL.
  return flavour == kPathDos && urlPath[0] ? urlPath + 1 : urlPath;
}

int fileUrlFromPath(const char* path, char* out, size_t size, PathFlavour flavour) {
  Out o = {out, size, 0, false};
  bool absolute = flavour == kPathDos ? path[0] && path[1] == ':' : path[0] == '/';
  if (!absolute) {
    finish(&o);
    return -1;
  }
  putText(&o, "file://", 7);
  if (flavour == kPathDos) {
    // This slash closes the empty host part; a POSIX path brings its own.
    put(&o, '/');
    putMapped(&o, path, path + strlen(path), "\\", "/");
  } else {
    putText(&o, path, strlen(path));
  }
  return finish(&o);
}

int hostRealPath(const char* path, char* out, size_t size) {
  char real[PATH_MAX];
  if (!path || !*path || !realpath(path, real)) return -1;
  return boundedCopy(out, size, real) < size ? 0 : -1;
}

int resolveProgramPath(const char* argv0, const char* pathList, char* out, size_t size) {
  if (!argv0 || !*argv0) return -1;
  char found[PATH_MAX];
  // A name containing a slash skips the search, and realpath resolves it against the current
  // directory.
  if (!strchr(argv0, '/')) {
    // Along the absolute PATH entries, as the shell found it.
    if (findProgramIn(argv0, nullptr, pathList, found, sizeof found) != 0) return -1;
    argv0 = found;
  }
  char real[PATH_MAX];
  if (!realpath(argv0, real)) return -1;
  return boundedCopy(out, size, real) < size ? 0 : -1;
}

void hostSetProgramArgs(int argc, char** argv) {
  gProgramPath[0] = '\0';
  ssize_t n = readlink("/proc/self/exe", gProgramPath, sizeof gProgramPath - 1);
  // readlink adds no NUL, which is why one byte was held back above.
  if (n > 0) gProgramPath[n] = '\0';
  else if (argc < 1 || resolveProgramPath(argv[0], getenv("PATH"), gProgramPath,
                                          sizeof gProgramPath) != 0)
    gProgramPath[0] = '\0';
  // Must follow the settling of gProgramPath, from which the directory is cut.
  setProgramDir();
}

const char* hostProgramPath() { return gProgramPath; }
const char* hostProgramDir() { return gProgramDir; }
