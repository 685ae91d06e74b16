/*
 * Writes a throttled progress line for a running transfer. The caller reports figures through
 * progressUpdate as often as it likes; the times kept in Progress decide whether a line is due,
 * and writeLine formats and flushes it. progressEnd closes a line still open on a terminal.
 */
#include "companions/netgrab/progress.h"

#include <cstdio>

#include "platform/textstream.h"

namespace {

void formatSize(char* out, size_t size, double bytes) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  if (bytes < 1024) {
    snprintf(out, size, "%.0f B", bytes);
    return;
  }
  int unit = 0;
  // The first division already reaches KB, so unit starts at 0: 1536 bytes give "1.5 KB". Stopping
  // at 3 keeps the index on "TB" however large the value.
  for (bytes /= 1024; bytes >= 1024 && unit < 3; ++unit) bytes /= 1024;
  snprintf(out, size, "%.1f %s", bytes, kUnits[unit]);
}

void writeLine(Progress* p, int64_t now, int64_t total, double seconds,
               const char* end) {
  char line[96];
  formatProgress(line, sizeof line, now, total, seconds);
  // Blanks wipe the tail of a longer line drawn before.
  textPrintf(textStderr(), "%snetgrab: %-60s%s", p->terminal ? "\r" : "",
             line, end);
  textFlush(textStderr());
}

}  // namespace

void formatProgress(char* out, size_t size, int64_t now, int64_t total,
                    double seconds) {
  char done[32], all[32], rate[32];
  formatSize(done, sizeof done, double(now));
  // The rate is the average since the start, not the current speed; zero seconds would divide by
  // zero.
  formatSize(rate, sizeof rate, seconds > 0 ? double(now) / seconds : 0.0);
  if (total <= 0) {
    snprintf(out, size, "%s  %s/s", done, rate);
    return;
  }
  formatSize(all, sizeof all, double(total));
  snprintf(out, size, "%s / %s (%d%%)  %s/s", done, all,
           int(double(now) * 100.0 / double(total)), rate);
}

bool progressUpdate(Progress* p, int64_t now, int64_t total, double seconds) {
  if (p->quiet || seconds < kProgressDelay) return false;
  double interval = p->terminal ? kTerminalInterval : kPipeInterval;
  // A negative lastShown lets the first line through without waiting for an interval.
  if (p->lastShown >= 0 && seconds - p->lastShown < interval) return false;
  writeLine(p, now, total, seconds, p->terminal ? "" : "\n");
  p->lastShown = seconds;
  // Lines into a file already end in a newline, so progressEnd has nothing to finish there.
  p->shown = p->terminal;
  return true;
}

void progressEnd(Progress* p, int64_t now, int64_t total, double seconds) {
  if (!p->shown) return;
  writeLine(p, now, total, seconds, "\n");
  p->shown = false;
}
