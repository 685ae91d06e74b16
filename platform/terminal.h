// The host terminal as the PC-98 console and keyboard: raw mode, extended
// key reports, the alternate screen, the terminal handed back around child
// programs and restored at every exit and signal, resize.
#pragma once
#include <cstdint>

#include "platform/key_decoder.h"

// True when standard input is a terminal the host can read keys from.
bool terminalHasKeyboard();
// True when standard output is a terminal the host can draw on.
bool terminalHasScreen();
// Takes the terminal: raw mode, key reports, alternate screen, the
// ambiguous width measured. 0, or -1 with nothing changed when there is
// no keyboard. Calling it again while open does nothing.
int terminalOpen();
// Gives the user's own screen and mode back. Safe at any time, also twice.
void terminalClose();
// CTRL+Z: the terminal given back and the job stopped (SIGTSTP to its
// process group); once it goes on (SIGCONT), the terminal is taken again
// (cleared, its size read anew) for the caller to draw. A job that cannot
// stop (an orphaned group) goes on at once. Nothing while the terminal is
// not ours.
void terminalSuspend();

// The next decoded key without waiting (bar the short ESC wait); opens the
// terminal when it is not open yet. False when none is waiting.
bool terminalPollKey(HostKey* key);
// True once the terminal has gone away (hung up, read error or end of
// input) or could not be taken: no key will come. Opening it again clears it.
bool terminalLost();
// Drops the keys typed but not read yet: after a fetch or a viewer they
// went to the child's terminal, and run afterwards they would act on a
// page nobody saw yet.
void terminalDropTypedKeys();
// After a child wrote to the screen: the cursor is where the child left
// it. Nothing is asked now; the next key poll asks the terminal (without
// waiting) unless the cursor was placed since, and takes the answer out of
// the key stream for the filter unless output passed since. Once a query
// goes unanswered the terminal is not asked again.
void terminalSyncCursor();

// Called from the key poll (never from the signal) after the terminal
// changed size. Null removes it.
using TerminalResizeHandler = void (*)(int columns, int rows);
void setTerminalResizeHandler(TerminalResizeHandler handler);
