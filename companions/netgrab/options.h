// netgrab's own options. The browser hands them over as one argument (its
// fetch-options setting, a single blank by default) and they are split on
// blanks; by hand they may also come as separate arguments.
#pragma once
#include <cstdint>

enum { kUserAgentSize = 256 };

struct NetgrabOptions {
  long connectTimeout = 30;  // seconds to set up the connection
  long stallTimeout = 30;    // seconds without a byte before giving up
  long totalTimeout = 0;     // seconds for the whole transfer, 0: no limit
  int64_t maxBody = 0;       // bytes kept of a body, 0: no limit
  char userAgent[kUserAgentSize] = "TABIRO/0.4 netgrab";
  bool quiet = false;        // no progress line
  bool help = false;
};

// Applies the options in text (blank-separated words) on top of *options.
// 0, or -1 with a one-line reason in error (errorSize bytes).
int parseOptions(const char* text, NetgrabOptions* options, char* error,
                 int errorSize);

// The text shown for -h and after a bad command line.
const char* usageText();
