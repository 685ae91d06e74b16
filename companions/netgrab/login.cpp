/*
 * Reads a login line, splits it at its first colon into fixed buffers, and compares two URLs by
 * origin through libcurl's URL parser. A resident run enters at parseCredentials with a line it
 * already holds; otherwise readCredentials reads the line first and hands it over. Nothing is kept
 * between calls.
 */
#include "companions/netgrab/login.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

// A byte at a time: what follows the line on the pipe is not ours.
long readLine(int fd, char* line, size_t size) {
  size_t n = 0;
  for (;;) {
    char c;
    ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    // End of input or a read error ends the line as a newline does, so a last line without one
    // still counts.
    if (got <= 0 || c == '\n') break;
    if (n + 1 >= size) return -1;
    line[n++] = c;
  }
  if (n && line[n - 1] == '\r') --n;
  line[n] = '\0';
  return long(n);
}

// Strings allocated by libcurl; the null defaults let freeOrigin run even after originOf stopped
// halfway.
struct Origin {
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
};

bool originOf(const char* url, Origin* o) {
  CURLU* u = curl_url();
  // A port the URL leaves out is filled in from the scheme, so http without one equals http with
  // :80.
  bool ok = u && curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_SCHEME, &o->scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &o->host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &o->port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  curl_url_cleanup(u);
  return ok;
}

void freeOrigin(Origin* o) {
  curl_free(o->scheme);
  curl_free(o->host);
  curl_free(o->port);
}

}  // namespace

int readCredentials(int fd, Credentials* out) {
  // Two full texts just fit: 1023 + the colon + 1023 + the terminator is 2048.
  char line[2 * kCredentialsSize];
  int rc = readLine(fd, line, sizeof line) > 0 ? parseCredentials(line, out) : -1;
  explicit_bzero(line, sizeof line);
  return rc;
}

int parseCredentials(const char* line, Credentials* out) {
  const char* colon = strchr(line, ':');
  if (!colon || size_t(colon - line) >= sizeof out->user ||
      strlen(colon + 1) >= sizeof out->password)
    return -1;
  memcpy(out->user, line, size_t(colon - line));
  out->user[colon - line] = '\0';
  strcpy(out->password, colon + 1);
  return 0;
}

void wipeCredentials(Credentials* c) { explicit_bzero(c, sizeof *c); }

bool sameOrigin(const char* a, const char* b) {
  Origin x, y;
  bool same = originOf(a, &x) && originOf(b, &y) && !strcasecmp(x.scheme, y.scheme) &&
              !strcasecmp(x.host, y.host) && !strcmp(x.port, y.port);
  freeOrigin(&x);
  freeOrigin(&y);
  return same;
}
