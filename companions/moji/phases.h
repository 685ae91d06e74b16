// Phase times for the benchmarks: with MOJI_PHASES set in the environment,
// moji prints how long each step of a page took to stderr, one
// "moji-phase NAME MS PEAK_KB" line each (the peak memory so far). Unset, it costs one look at the clock
// per step.
#pragma once

// The time since the last mark (or the start) goes to the step name.
void phaseMark(const char* name);
