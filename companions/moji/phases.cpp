/*
 * Prints the time between successive marks to stderr, with the peak memory, when MOJI_PHASES is
 * set.
 */
#include "companions/moji/phases.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "platform/env.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Phases {
  bool on = hostGetEnv("MOJI_PHASES") != nullptr;
  Clock::time_point last = Clock::now();
};

// Made as the program starts, so the first step counts from there.
Phases gPhases;

Phases& phases() { return gPhases; }

}  // namespace

void phaseMark(const char* name) {
  Phases& p = phases();
  if (!p.on) return;
  Clock::time_point now = Clock::now();
  double ms = std::chrono::duration<double, std::milli>(now - p.last).count();
  struct rusage use = {};
  getrusage(RUSAGE_SELF, &use);
  std::fprintf(stderr, "moji-phase %s %.3f %ld\n", name, ms, long(use.ru_maxrss));
  // The time was read before the printing, so the cost of printing a line counts toward the next
  // step.
  p.last = now;
}
