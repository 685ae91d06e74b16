// Option words: /Inn, -d DIR, -s SIZE, -h. The browser passes its cache
// options as one argument; every argument is split on blanks.
#include "companions/tbcache/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/program_info.h"
#include "common/scaled_count.h"
#include "common/strings.h"
#include "platform/bounded.h"

namespace {

// The words of every argument after the program name, in order.
struct Words {
  // The words are read in place, so argv must outlive the cursor.
  char* const* argv;
  int argc;
  int arg = 1;
  // Null means that the next argument has yet to be taken up.
  const char* p = nullptr;
};

// The next word into word; false at the end. A word that does not fit
// comes back empty, which every reader refuses.
bool nextWord(Words* w, char* word, size_t size) {
  // Loops because an argument may be empty or all blanks; such arguments yield no word.
  for (;;) {
    if (w->p == nullptr) {
      if (w->arg >= w->argc) return false;
      w->p = w->argv[w->arg++];
    }
    while (isBlank(*w->p)) ++w->p;
    if (*w->p) break;
    w->p = nullptr;
  }
  size_t n = 0;
  bool cut = false;
  for (; *w->p && !isBlank(*w->p); ++w->p) {
    // Keeps one byte for the NUL. An overlong word is still read to its end, so that its tail is
    // not taken for the next word.
    if (n + 1 < size)
      word[n++] = *w->p;
    else
      cut = true;
  }
  word[cut ? 0 : n] = '\0';
  return true;
}

// The -1 lets callers report and return in one statement.
int fail(char* error, int size, const char* what, const char* word) {
  snprintf(error, size, "%s: %s", what, word);
  return -1;
}

// A byte count with an optional K, M or G suffix, above 0.
bool parseSize(const char* word, int64_t* out) {
  int64_t v = 0;
  // The explicit test refuses 0, which would leave no room for pages.
  if (!parseScaledCount(word, INT64_MAX, &v) || v <= 0) return false;
  *out = v;
  return true;
}

// Seconds, or a count with s, m, h or d after it, above 0.
bool parseAge(const char* word, int64_t* out) {
  // A bare number keeps scale 1, so "90" is 90 seconds, "90m" is 5400 and "2d" is 172800.
  static const struct {
    char unit;
    int64_t seconds;
  } kUnits[] = {{'s', 1}, {'m', 60}, {'h', 60 * 60}, {'d', 24 * 60 * 60}};
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(word, &end, 10);
  // strtoll would accept a leading plus sign, so signs are refused by looking at the word itself.
  if (end == word || v <= 0 || errno == ERANGE || word[0] == '-' || word[0] == '+') return false;
  int64_t scale = 1;
  if (*end) {
    bool known = false;
    for (const auto& u : kUnits)
      if (end[0] == u.unit && end[1] == '\0') {
        scale = u.seconds;
        known = true;
      }
    if (!known) return false;
  }
  // Divides instead of multiplying, since the product itself could overflow.
  if (v > INT64_MAX / scale) return false;
  *out = int64_t(v) * scale;
  return true;
}

// "/Inn" or "-Inn": two hex digits.
bool parseInterrupt(const char* word, int* out) {
  if ((word[0] != '/' && word[0] != '-') || (word[1] != 'I' && word[1] != 'i')) return false;
  const char* digits = word + 2;
  // Checked before strtol, which would also take a sign or stop early at a bad character. "/I72"
  // gives 72h, which is 114.
  if (strlen(digits) != 2 || !isHexDigit(digits[0]) || !isHexDigit(digits[1])) return false;
  *out = int(strtol(digits, nullptr, 16));
  return true;
}

// "~/x" is the home directory's x, since no shell reads the option text.
int takeDir(const char* word, TbcacheOptions* o, char* error, int size) {
  char dir[PATH_MAX];
  const char* home = getenv("HOME");
  // With HOME=/home/u, "~/c" becomes "/home/u/c". When HOME is unset or empty the tilde stays in
  // the name, as does one not followed by a slash.
  size_t n = (word[0] == '~' && word[1] == '/' && home && *home)
                 ? snprintf(dir, sizeof dir, "%s%s", home, word + 1)
                 : boundedCopy(dir, sizeof dir, word);
  // A negative snprintf result turns into a huge size_t and is refused here too.
  if (n >= sizeof dir) return fail(error, size, "-d", "too long");
  boundedCopy(o->dir, sizeof o->dir, dir);
  return 0;
}

// Reads on with the caller's cursor, so the value may stand in the same argument as its flag or in
// the next one. The caller passes -d, -a or -s only; what is neither of the first two is read as a
// size.
int takeValue(Words* w, const char* flag, TbcacheOptions* o, char* error, int size) {
  char value[PATH_MAX];
  if (!nextWord(w, value, sizeof value)) return fail(error, size, flag, "(none)");
  // Blank arguments yield no word, so an empty value can only be one that did not fit.
  if (!*value) return fail(error, size, flag, "too long");
  if (flag[1] == 'd') return takeDir(value, o, error, size);
  if (flag[1] == 'a') return parseAge(value, &o->maxAge) ? 0 : fail(error, size, "-a", value);
  if (!parseSize(value, &o->sizeBound)) return fail(error, size, "-s", value);
  return 0;
}

}  // namespace

// Fills options word by word, so a later option replaces an earlier one, and a refused line leaves
// those already read in place. Parsing stops at the first error, whose reason is then in error.
int parseCommandLine(int argc, char* const argv[], TbcacheOptions* options, char* error,
                     int errorSize) {
  Words w{argv, argc};
  char word[PATH_MAX];
  while (nextWord(&w, word, sizeof word)) {
    int rc = 0;
    if (!*word) return fail(error, errorSize, "option", "too long");
    // Tried first, so that "-I72" is not reported as an unknown option.
    if (parseInterrupt(word, &options->interruptNumber)) continue;
    if (!strcmp(word, "-d") || !strcmp(word, "-s") || !strcmp(word, "-a"))
      rc = takeValue(&w, word, options, error, errorSize);
    else if (standardOption(word) == kHelpOption)
      options->help = true;
    else if (standardOption(word) == kVersionOption)
      options->version = true;
    else
      rc = fail(error, errorSize, "unknown option", word);
    if (rc) return rc;
  }
  // A negative number means no interrupt was given. Help and version do without one, since main
  // answers them before going resident.
  if (options->interruptNumber < 0 && !options->help && !options->version)
    return fail(error, errorSize, "missing", "/Inn");
  return 0;
}

int defaultCacheDir(char* out, int size) {
  const char* xdg = getenv("XDG_CACHE_HOME");
  const char* home = getenv("HOME");
  int n;
  // A relative XDG_CACHE_HOME is passed over in favour of HOME, which must be absolute too.
  if (xdg && xdg[0] == '/')
    n = snprintf(out, size, "%s/tabiro", xdg);
  else if (home && home[0] == '/')
    n = snprintf(out, size, "%s/.cache/tabiro", home);
  else
    return -1;
  // snprintf returns the full length, so n equal to size already means that the last character was
  // lost.
  return n >= 0 && n < size ? 0 : -1;
}

// main prints this on standard output for help and on standard error after a bad command line.
const char* usageText() {
  return "usage: tbcache /Inn [OPTIONS]\n"
         "  /Inn     the cache interrupt, two hex digits (the browser passes /I72)\n"
         "  -d DIR   cache directory (default $XDG_CACHE_HOME/tabiro, else\n"
         "           ~/.cache/tabiro); at most 68 characters, made when missing\n"
         "  -s SIZE  bytes kept of cached pages (K, M, G allowed; default 64M);\n"
         "           the least recently used pages go first\n"
         "  -a AGE   seconds a page is served before it is fetched anew (m, h, d\n"
         "           allowed; default 1d)\n"
         "  -h, --help  this text     --version  tbcache's version\n"
         "The options may come as one argument, split on blanks.\n"
         "tbcache starts its resident part and exits 0; it exits 1 when that part\n"
         "cannot start (already resident for nn, cache directory not usable) and\n"
         "2 after a bad command line. Local file: and ngres: pages are not kept,\n"
         "nor any answer but 200, nor one whose Cache-Control says no-store or\n"
         "private.\n";
}
