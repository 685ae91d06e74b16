#include "companions/netgrab/cookies.h"

#include <fcntl.h>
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

// The lines of one kind into a fresh 0600 file renamed over path, so
// that a reader never sees half a jar.
int writeJar(const char* path, const curl_slist* list, bool session) {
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
  for (const curl_slist* c = list; c && ok; c = c->next)
    if (usableLine(c->data) && isSessionCookie(c->data) == session)
      ok = fprintf(f, "%s\n", c->data) >= 0;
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

int loadCookies(CURL* curl, const CookieJars& jars, NetgrabMessage* why,
                const char** detail) {
  if (!jars.persistent) return 0;
  for (const char* path : {jars.persistent, jars.session}) {
    if (!path) continue;
    NetgrabMessage m = prepareJar(path);
    if (m == kMsgTransfer) continue;
    *why = m;
    *detail = path;
    return -1;
  }
  curl_easy_setopt(curl, CURLOPT_COOKIEFILE, jars.persistent);
  if (jars.session) curl_easy_setopt(curl, CURLOPT_COOKIEFILE, jars.session);
  // Loaded now, not at the first request, so that what is saved at the
  // end always started from the files, whatever happened in between.
  curl_easy_setopt(curl, CURLOPT_COOKIELIST, "RELOAD");
  return 0;
}

int saveCookies(CURL* curl, const CookieJars& jars, const char** failedPath) {
  if (!jars.persistent) return 0;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
    *failedPath = jars.persistent;
    return -1;
  }
  int rc = 0;
  if (writeJar(jars.persistent, list, false) != 0) {
    *failedPath = jars.persistent;
    rc = -1;
  } else if (jars.session && writeJar(jars.session, list, true) != 0) {
    *failedPath = jars.session;
    rc = -1;
  }
  curl_slist_free_all(list);
  return rc;
}
