// Option words: -t SEC, -c SEC, -w SEC, -T SEC, -m SIZE, -r N, -j FILE,
// -u, -q, -L, -h, -A AGENT...
// -A takes the rest of the option text, because user agents hold blanks.
#include "companions/netgrab/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/scaled_count.h"
#include "common/shell_word.h"
#include "common/strings.h"
#include "protocol/netgrab_order.h"

namespace {

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Copies the word at p into word (bounded, quoted as a shell quotes it,
// so that a path with blanks can be one word) and returns the text after
// it; *whole as takeShellWord says.
const char* takeWord(const char* p, char* word, size_t size, bool* whole) {
  return takeShellWord(p, word, size, whole);
}

const char* takeWord(const char* p, char* word, size_t size) {
  bool whole = true;
  return takeWord(p, word, size, &whole);
}

// Returns -1 itself so that a handler can report and leave in one statement. snprintf cuts a
// reason that does not fit.
int fail(char* error, int size, const char* what, const char* word) {
  snprintf(error, size, "%s: %s", what, word);
  return -1;
}

// Seconds are bounded so that curl's millisecond arithmetic cannot wrap.
const int64_t kMaxSeconds = 24 * 3600;

// Takes one word as whole seconds and moves *p past it, even when it is refused. *out is written
// only on success, so a bad value leaves the earlier setting alone.
int takeSeconds(const char** p, long* out, const char* flag, char* error,
                int size) {
  char word[32];
  *p = takeWord(skipBlanks(*p), word, sizeof word);
  int64_t v = 0;
  // The K, M and G suffixes make sense for sizes only, so "-t 1K" is refused here whatever the
  // number parser makes of it. When the text ends right after the flag, the word is empty and the
  // reason reads "-t: (none)".
  if (!parseScaledCount(word, kMaxSeconds, &v) || strpbrk(word, "kKmMgG"))
    return fail(error, size, flag, *word ? word : "(none)");
  *out = long(v);
  return 0;
}

int takeUserAgent(const char** p, NetgrabOptions* options, char* error,
                  int size) {
  const char* text = skipBlanks(*p);
  size_t n = strlen(text);
  while (n && isBlank(text[n - 1])) --n;
  // The longest agent is 255 bytes, one less than the buffer, for the terminator. A longer one is
  // refused, not cut.
  if (n == 0 || n >= sizeof options->userAgent)
    return fail(error, size, "-A", n ? "too long" : "(none)");
  memcpy(options->userAgent, text, n);
  options->userAgent[n] = '\0';
  *p = text + strlen(text);
  return 0;
}

int takeJar(const char** p, NetgrabOptions* options, char* error, int size) {
  const char* start = skipBlanks(*p);
  bool whole = true;
  *p = takeWord(start, options->cookieJar, sizeof options->cookieJar, &whole);
  // A dash is the next option: the file name was left out.
  bool bad = !whole || !options->cookieJar[0] || *start == '-';
  if (!bad) return 0;
  int rc = fail(error, size, "-j",
                !whole ? "too long or an open quote"
                : !options->cookieJar[0] ? "(none)" : options->cookieJar);
  options->cookieJar[0] = '\0';
  return rc;
}

// One handler per option word; each takes its value from *p.
using Handler = int (*)(const char** p, NetgrabOptions* o, char* error, int size);

struct OptionRow {
  const char* word;
  Handler take;
};

const OptionRow kOptions[] = {
    {"-t",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       int rc = takeSeconds(p, &o->connectTimeout, "-t", e, n);
       // Since options apply from left to right, "-t 10 -w 60" gives a connect timeout of 10 and a
       // stall timeout of 60, while "-w 60 -t 10" ends with 10 for both.
       if (rc == 0) o->stallTimeout = o->connectTimeout;
       return rc;
     }},
    {"-c",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       return takeSeconds(p, &o->connectTimeout, "-c", e, n);
     }},
    {"-w",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       return takeSeconds(p, &o->stallTimeout, "-w", e, n);
     }},
    {"-T",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       return takeSeconds(p, &o->totalTimeout, "-T", e, n);
     }},
    {"-m",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       char size[32];
       *p = takeWord(skipBlanks(*p), size, sizeof size);
       // The suffixes are welcome here, so there is no strpbrk test as for the plain numbers. The
       // value goes directly into maxBody, where 0 means no limit.
       if (parseScaledCount(size, INT64_MAX, &o->maxBody)) return 0;
       return fail(e, n, "-m", *size ? size : "(none)");
     }},
    {"-r",
     [](const char** p, NetgrabOptions* o, char* e, int n) {
       char word[32];
       *p = takeWord(skipBlanks(*p), word, sizeof word);
       int64_t v = 0;
       // INT32_MAX keeps the value within long even where long has 32 bits, so the conversion
       // below loses nothing.
       if (!parseScaledCount(word, INT32_MAX, &v) || strpbrk(word, "kKmMgG"))
         return fail(e, n, "-r", *word ? word : "(none)");
       o->maxRatio = long(v);
       return 0;
     }},
    {"-j", takeJar},
    {"-u", [](const char**, NetgrabOptions* o, char*, int) { o->credentialsOnStdin = true; return 0; }},
    {"-A", takeUserAgent},
    {"-q", [](const char**, NetgrabOptions* o, char*, int) { o->quiet = true; return 0; }},
    {"-L", [](const char**, NetgrabOptions* o, char*, int) { o->loopbackViaProxy = true; return 0; }},
    {"-h", [](const char**, NetgrabOptions* o, char*, int) { o->help = true; return 0; }},
    {"--help", [](const char**, NetgrabOptions* o, char*, int) { o->help = true; return 0; }},
    {"--version", [](const char**, NetgrabOptions* o, char*, int) { o->version = true; return 0; }},
};

}  // namespace

// Works through the text from left to right, so a repeated option takes its last value. Nothing is
// rolled back on failure: options before the bad one stay applied. Text that is empty or all
// blanks, such as the browser's default single blank, returns 0 with *options unchanged.
int parseOptions(const char* text, NetgrabOptions* options, char* error,
                 int errorSize) {
  const char* p = text;
  for (;;) {
    // A longer word is cut to 63 bytes, which cannot turn it into a match, as the longest option
    // is "--help"; only the quoted reason is shortened.
    char word[64];
    p = takeWord(skipBlanks(p), word, sizeof word);
    if (!*word) return 0;
    const OptionRow* row = nullptr;
    for (const OptionRow& r : kOptions)
      if (!strcmp(word, r.word)) row = &r;
    if (!row) return fail(error, errorSize, "unknown option", word);
    // The handler gets &p and moves it past its value, so the next round starts at the following
    // option. Flags without a value leave p where it is.
    if (int rc = row->take(&p, options, error, errorSize)) return rc;
  }
}

namespace {

constexpr char kOptionsText[] =
    "usage: netgrab [OPTIONS] @ORDERFILE\n"
    "  -t SEC   connect and stall timeout (default 30)\n"
    "  -c SEC   connect timeout only\n"
    "  -w SEC   stall timeout only: give up after SEC seconds without data\n"
    "  -T SEC   limit for the whole transfer (default 600, 0 none); a body\n"
    "           still coming then is cut and the exit status is 8\n"
    "  -m SIZE  keep at most SIZE bytes of the decoded body (K, M, G\n"
    "           allowed; default 64M, 0 none); a longer body is cut (8)\n"
    "  -r N     cut a compressed body (8) that decodes to more than N\n"
    "           bytes per byte received, once past 4M (default 100, 0 none)\n"
    "  -j FILE  keep cookies in FILE (read first, written at the end, 0600;\n"
    "           its directory is made 0700 when missing and must be 0700;\n"
    "           a jar that cannot be used is left out, with a note);\n"
    "           at most 50 cookies a host and 3000 in all, the oldest\n"
    "           dropped first; without -j no cookie is kept\n"
    "  -u       read \"user:password\" as one line from standard input and\n"
    "           answer a Basic or Digest login of the URL's own host\n"
    "  -q       no progress line\n"
    "  -L       localhost, 127.0.0.1 and ::1 through a proxy too (without\n"
    "           -L they are always reached straight)\n"
    "  -A UA    User-Agent; takes the rest of the options, so put it last\n"
    "  -h, --help  this text     --version  netgrab's version\n"
    "The options may come as one argument, split on blanks; a word may\n"
    "  be quoted as a shell quotes it ('a b', a\\ b).\n"
    "Proxy: the order's, else http_proxy, https_proxy or all_proxy;\n"
    "  the hosts of no_proxy (else NO_PROXY) go straight.\n";

// The order fields' names stand in a column this wide; their help after it.
constexpr int kFieldColumn = 22;
// Room for the options, every field's row and every status's.
constexpr size_t kUsageSize = 4096;

// Appends help with each of its lines after the name column.
void putHelp(char* out, const char* help) {
  char indent[kFieldColumn + 5];
  snprintf(indent, sizeof indent, "\n%*s", kFieldColumn + 3, "");
  for (const char* p = help;;) {
    size_t n = strcspn(p, "\n");
    char line[128];
    snprintf(line, sizeof line, "%.*s", int(n), p);
    boundedAppend(out, kUsageSize, line);
    if (!p[n]) break;
    boundedAppend(out, kUsageSize, indent);
    p += n + 1;
  }
  boundedAppend(out, kUsageSize, "\n");
}

void putFields(char* out) {
  boundedAppend(out, kUsageSize, "Order file fields (* required):\n");
  for (const NetgrabFieldRow& row : kNetgrabFields) {
    char name[40];
    snprintf(name, sizeof name, "  %s%s", row.name, row.required ? "*" : "");
    char padded[64];
    snprintf(padded, sizeof padded, "%-*s ", kFieldColumn + 2, name);
    boundedAppend(out, kUsageSize, padded);
    putHelp(out, row.help);
  }
}

void putStatuses(char* out) {
  boundedAppend(out, kUsageSize, "Exit status:\n");
  for (const NetgrabStatusRow& row : kNetgrabStatuses) {
    char line[128];
    snprintf(line, sizeof line, "  %d %s\n", int(row.status), row.help);
    boundedAppend(out, kUsageSize, line);
  }
}

}  // namespace

// The options, then the order fields and the exit statuses from the rows
// the browser writes and reads by.
const char* usageText() {
  static char text[kUsageSize];
  if (text[0]) return text;
  boundedCopy(text, sizeof text, kOptionsText);
  putFields(text);
  putStatuses(text);
  return text;
}
