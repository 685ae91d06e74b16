// netgrab's own options. The browser hands them over as one argument (its
// fetch-options setting, a single blank by default) and they are split on
// blanks; by hand they may also come as separate arguments.
#pragma once
#include <cstdint>

// A User-Agent of 256 bytes or more is refused (servers cut far shorter
// ones); the cookie jar is a host path (PATH_MAX).
enum { kUserAgentSize = 256, kJarPathSize = 4096 };

// Bounds a hostile server cannot push past unless the user raises them: a
// page of 64 MB decoded is far beyond any real one, a body still coming
// after ten minutes is a stream, and more than 100 decoded bytes for each
// byte on the wire is a compression bomb (text compresses to about 1:10).
constexpr int64_t kDefaultMaxBody = int64_t(64) * 1024 * 1024;
constexpr long kDefaultTotalTimeout = 600;
constexpr long kDefaultMaxRatio = 100;
// The ratio is judged only past this many decoded bytes: a small page of
// repeated markup may well compress better than 100:1.
constexpr int64_t kRatioFloor = int64_t(4) * 1024 * 1024;

struct NetgrabOptions {
  long connectTimeout = 30;  // seconds to set up the connection
  long stallTimeout = 30;    // seconds without a byte before giving up
  long totalTimeout = kDefaultTotalTimeout;  // seconds for it all, 0: none
  int64_t maxBody = kDefaultMaxBody;         // bytes kept, 0: no limit
  long maxRatio = kDefaultMaxRatio;          // decoded per wire byte, 0: none
  char userAgent[kUserAgentSize] = "TABIRO/0.4 netgrab";
  char cookieJar[kJarPathSize] = "";  // -j; empty: no cookie kept
  bool credentialsOnStdin = false;    // -u: "user:password" on standard input
  bool quiet = false;        // no progress line
  bool loopbackViaProxy = false;  // -L: this machine's servers through a proxy too
  bool help = false;
  bool version = false;
};

// Applies the options in text (blank-separated words) on top of *options.
// 0, or -1 with a one-line reason in error (errorSize bytes).
int parseOptions(const char* text, NetgrabOptions* options, char* error,
                 int errorSize);

// The text shown for -h and after a bad command line.
const char* usageText();
