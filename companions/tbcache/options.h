// tbcache's command line: "/Inn" (the interrupt, two hex digits) and the
// options the browser passes as one argument (its cache-options setting),
// split on blanks; by hand they may also come as separate arguments.
#pragma once
#include <climits>
#include <cstdint>

#include "platform/limits.h"

enum {
  kOptionsErrorSize = 160,  // one line: the option and a short reason
  // Entries are named dir + "/" + 8 hex digits + ".h" or ".b", and a
  // look-up answer must fit the browser's path field.
  kCacheDirMax = kPathMax - int(sizeof "/00000000.h" - 1),
};

struct TbcacheOptions {
  int interruptNumber = -1;      // from /Inn; -1 when not given
  char dir[PATH_MAX] = "";       // "" until resolved: the default place
  int64_t sizeBound = 64 << 20;  // bytes kept of headers and bodies together
  int64_t maxAge = 24 * 60 * 60;  // seconds a page is served before it is fetched anew
  bool help = false;
  bool version = false;
};

// Reads argv[1..argc-1]. 0, or -1 with a one-line reason in error.
int parseCommandLine(int argc, char* const argv[], TbcacheOptions* options, char* error,
                     int errorSize);

// The cache directory when no -d was given: $XDG_CACHE_HOME/tabiro, else
// $HOME/.cache/tabiro. 0, or -1 when neither variable names a place.
int defaultCacheDir(char* out, int size);

const char* usageText();
