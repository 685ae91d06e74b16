// Child programs: the search, running with the arguments as given, waiting,
// and the exit status with its termination type. While a child runs the
// parent ignores SIGINT and the child does not, so CTRL+C ends the child
// and the parent goes on.
#pragma once
#include <csignal>
#include <cstddef>

// Termination types, as the DOS exit-status service reports them.
enum ChildTermination {
  kChildNormal = 0,       // exited
  kChildInterrupted = 1,  // ended by SIGINT
  kChildSignalled = 2,    // ended by another signal
  kChildResident = 3,     // exited and left a resident part behind
};

struct ChildResult {
  int status;       // exit status, low 8 bits; 128 + signal when signalled
  int termination;  // a ChildTermination
};

// Finds name: with a separator, as given; otherwise in the program
// directory, then along PATH (never the current directory), each place
// trying the name as given and then in lower case. 0 with the path in out,
// -1 when nothing executable was found.
int hostFindProgram(const char* name, char* out, size_t size);

// Runs name (found as above) with argv (argv[0] passed as given, null
// ended) and waits. 0 with *result filled, or -1 when it could not start.
int hostRunChild(const char* name, char* const argv[], ChildResult* result);

// What a child reads on its standard input instead of the terminal: a
// few bytes (a login line), never written to any file.
struct ChildInput {
  const char* bytes;
  size_t length;
};
// A pipe holds this much before a writer waits; more is refused.
inline constexpr size_t kChildInputMax = 4096;
// hostRunChild with input (null: the terminal) on the child's standard
// input; -1 also for input longer than kChildInputMax.
int hostRunChildWithInput(const char* name, char* const argv[], const ChildInput* input,
                          ChildResult* result);

// Starts a child without waiting for it (one that stays is waited for on a
// socket: platform/resident_child.h): found and started as by
// hostRunChildWithInput, with environmentEntry ("NAME=value", null: none)
// added to its environment; descriptors not marked close-on-exec are
// inherited. Called between hostBeginChildWait and hostEndChildWait. 0
// with *pid, or -1 when it could not start.
int hostStartChild(const char* name, char* const argv[], const ChildInput* input,
                   const char* environmentEntry, int* pid);

// What every wait for a child is wrapped in: the streams flushed and the
// terminal in its normal mode, SIGINT ignored, so that CTRL+C ends the
// child alone; then all of it taken back.
struct ChildWait {
  struct sigaction savedInterrupt;
};
void hostBeginChildWait(ChildWait* wait);
void hostEndChildWait(ChildWait* wait);

// A wait status as a child's result (never kChildResident).
void hostChildResult(int waitStatus, ChildResult* result);

// Called around every child: before hands the terminal back in its normal
// mode, after takes it again. Either may be null.
using ChildTerminalHook = void (*)();
void setChildTerminalHooks(ChildTerminalHook before, ChildTerminalHook after);
// The hooks in force, so a caller can run a child with the terminal left as
// it is and set them again.
void childTerminalHooks(ChildTerminalHook* before, ChildTerminalHook* after);

// A run nobody watches (the browser writing a page out): from now on every
// child's standard input, output and error are the null device, so nothing
// a child prints mixes with what the run writes and no child reads what was
// piped to the run. Input given to hostRunChildWithInput still reaches it.
void setChildrenUnattended(bool on);

// Fault injection: the nth child start from now fails; 0 switches it off.
void hostFailChildStartAt(int n);

// The resident convention: the parent passes a pipe in TABIRO_RESIDENT_FD;
// a program that leaves a resident part behind calls this before it exits.
// 0, or -1 when it was not started that way.
int hostAnnounceResident();
