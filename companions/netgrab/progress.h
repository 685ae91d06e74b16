// The progress line on standard error. It appears once a transfer has run
// for half a second, so quick pages stay silent. On a terminal it is one
// line rewritten in place; into a file or pipe, a line every second.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr double kProgressDelay = 0.5;          // seconds before the first line
constexpr double kTerminalInterval = 0.2;      // redraw period on a terminal
constexpr double kPipeInterval = 1.0;          // line period into a file

struct Progress {
  bool quiet = false;
  bool terminal = false;
  bool shown = false;       // a line is on the terminal, not yet ended
  double lastShown = -1.0;  // seconds since the start; -1: never
};

// "1.5 MB / 10.0 MB (15%)  512.0 KB/s"; total 0 (unknown) leaves out the
// total and the share. seconds is the time since the transfer started.
void formatProgress(char* out, size_t size, int64_t now, int64_t total,
                    double seconds);

// Writes a line when it is due; returns true when it wrote one.
bool progressUpdate(Progress* p, int64_t now, int64_t total, double seconds);
// Ends a line left open on the terminal with the final figures.
void progressEnd(Progress* p, int64_t now, int64_t total, double seconds);
