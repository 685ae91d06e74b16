// The work directory: the base rule (setting 309, TMP, TEMP), the host's
// fallbacks (TMPDIR, /tmp), and the private per-run directory inside the
// base that holds every work file and is removed with its contents at exit
// and on every signal that ends the process.
#pragma once
#include <csignal>
#include <cstddef>

#include "platform/limits.h"
#include "platform/paths.h"

// The base keeps room for the separator the rule adds.
enum { kWorkBaseCopy = kWorkPrefixMax - 1 };

// The base rule: the first of setting, tmp, temp that is set and not
// empty, at most kWorkBaseCopy characters of it (never half a double-byte
// character), and a separator unless it already ends in one. "" when none
// is set. out holds at least kWorkPrefixMax + 1 bytes.
void workDirectoryBase(const char* setting, const char* tmp, const char* temp, char* out,
                       PathFlavour flavour);

// Makes the private directory (mode 0700) inside the first base that can
// hold it of setting (null or "" when unset), TMP, TEMP, TMPDIR and /tmp:
// one too long for a work path, missing or not writable gives way to the
// next. The prefix (the directory and its separator) goes to out; -1 when
// none can. Installs the exit and signal clean-up.
int hostInitWorkDirectory(const char* setting, char* out, size_t size);
// The private directory's prefix, "" when there is none.
const char* hostWorkDirectory();
// Removes the private directory with everything in it (also done at exit).
void hostRemoveWorkDirectory();

// Clean-up steps run in the order added, once, at exit and in the handler
// of every signal whose default ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGUSR1, SIGUSR2,
// SIGALRM, SIGPIPE, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF;
// so they must be async-signal-safe), before the work
// directory goes; then the signal ends the process with its default
// action. At most 8 steps; -1 when full.
using ExitCleanupFn = void (*)();
int addExitCleanup(ExitCleanupFn fn);
// Installs the handlers and the exit hook (idempotent; a signal the
// process inherited as ignored stays ignored).
void installExitHandlers();
// The child the process waits for (0: none). Every signal above ends it
// too (SIGHUP passed on, the others as SIGTERM): it is waited for briefly,
// then killed, before the clean-up.
void hostNoteRunningChild(int pid);
// Those signals, for a caller that holds them off while it starts a child
// and notes it.
void hostEndingSignals(sigset_t* set);
