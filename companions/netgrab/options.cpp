// Option words: -t SEC, -T SEC, -w SEC, -m SIZE, -q, -h, -A AGENT...
// -A takes the rest of the option text, because user agents hold blanks.
#include "companions/netgrab/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Copies the word at p into word (bounded) and returns the text after it.
const char* takeWord(const char* p, char* word, size_t size) {
  size_t n = 0;
  while (*p && !isBlank(*p)) {
    if (n + 1 < size) word[n++] = *p;
    ++p;
  }
  word[n] = '\0';
  return p;
}

// A count with an optional K, M or G suffix (powers of 1024).
bool parseCount(const char* word, int64_t limit, int64_t* out) {
  if (!*word || *word == '-' || *word == '+') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(word, &end, 10);
  if (errno || end == word) return false;
  int64_t scale = 1;
  if (*end == 'k' || *end == 'K') scale = 1024, ++end;
  else if (*end == 'm' || *end == 'M') scale = 1024 * 1024, ++end;
  else if (*end == 'g' || *end == 'G') scale = 1024 * 1024 * 1024, ++end;
  if (*end || v > limit / scale) return false;
  *out = v * scale;
  return true;
}

int fail(char* error, int size, const char* what, const char* word) {
  snprintf(error, size, "%s: %s", what, word);
  return -1;
}

// Seconds are bounded so that curl's millisecond arithmetic cannot wrap.
const int64_t kMaxSeconds = 24 * 3600;

int takeSeconds(const char** p, long* out, const char* flag, char* error,
                int size) {
  char word[32];
  *p = takeWord(skipBlanks(*p), word, sizeof word);
  int64_t v = 0;
  if (!parseCount(word, kMaxSeconds, &v) || strpbrk(word, "kKmMgG"))
    return fail(error, size, flag, *word ? word : "(none)");
  *out = long(v);
  return 0;
}

int takeUserAgent(const char** p, NetgrabOptions* options, char* error,
                  int size) {
  const char* text = skipBlanks(*p);
  size_t n = strlen(text);
  while (n && isBlank(text[n - 1])) --n;
  if (n == 0 || n >= sizeof options->userAgent)
    return fail(error, size, "-A", n ? "too long" : "(none)");
  memcpy(options->userAgent, text, n);
  options->userAgent[n] = '\0';
  *p = text + strlen(text);
  return 0;
}

}  // namespace

int parseOptions(const char* text, NetgrabOptions* options, char* error,
                 int errorSize) {
  const char* p = text;
  for (;;) {
    char word[64];
    p = takeWord(skipBlanks(p), word, sizeof word);
    if (!*word) return 0;
    int rc = 0;
    if (!strcmp(word, "-t")) {
      rc = takeSeconds(&p, &options->connectTimeout, "-t", error, errorSize);
      if (rc == 0) options->stallTimeout = options->connectTimeout;
    } else if (!strcmp(word, "-c")) {
      rc = takeSeconds(&p, &options->connectTimeout, "-c", error, errorSize);
    } else if (!strcmp(word, "-w")) {
      rc = takeSeconds(&p, &options->stallTimeout, "-w", error, errorSize);
    } else if (!strcmp(word, "-T")) {
      rc = takeSeconds(&p, &options->totalTimeout, "-T", error, errorSize);
    } else if (!strcmp(word, "-m")) {
      char size[32];
      p = takeWord(skipBlanks(p), size, sizeof size);
      if (!parseCount(size, INT64_MAX, &options->maxBody))
        rc = fail(error, errorSize, "-m", *size ? size : "(none)");
    } else if (!strcmp(word, "-A")) {
      rc = takeUserAgent(&p, options, error, errorSize);
    } else if (!strcmp(word, "-q")) {
      options->quiet = true;
    } else if (!strcmp(word, "-h") || !strcmp(word, "--help")) {
      options->help = true;
    } else {
      rc = fail(error, errorSize, "unknown option", word);
    }
    if (rc) return rc;
  }
}

const char* usageText() {
  return "usage: netgrab [OPTIONS] @ORDERFILE\n"
         "  -t SEC   connect and stall timeout (default 30)\n"
         "  -c SEC   connect timeout only\n"
         "  -w SEC   stall timeout only: give up after SEC seconds without data\n"
         "  -T SEC   limit for the whole transfer (default none)\n"
         "  -m SIZE  keep at most SIZE bytes of the body (K, M, G allowed);\n"
         "           a longer body is cut and the exit status is 8\n"
         "  -q       no progress line\n"
         "  -A UA    User-Agent; takes the rest of the options, so put it last\n"
         "  -h       this text\n"
         "The options may come as one argument, split on blanks.\n"
         "Order file fields: URI, Response-Entity-Body, Response-Header,\n"
         "  Proxy, Proxy-Port (default 8080), Request-Header.\n"
         "Exit status: 0 2xx response, 1 other status (body kept),\n"
         "  2 bad command line or order file, 3 host not found,\n"
         "  4 connection refused, 5 timeout, 6 TLS failure,\n"
         "  7 other transfer failure, 8 body cut at the -m size.\n";
}
