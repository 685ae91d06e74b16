// The environment as the programs read it.
#pragma once
#include <cstddef>

// The value of name, or null when it is not set.
const char* hostGetEnv(const char* name);
// Whether a terminal named term (TERM) draws colours. A simple rule, for
// the host has no terminal database: not when it is unset or empty,
// "dumb", a VT52/VT100/VT220 family name ("vt..."), or a monochrome entry
// ("...-m", "...-mono"); every other (xterm, screen, tmux, linux, rxvt,
// the PC-98 console's own) does.
bool termHasColours(const char* term);
// The environment lets the screen use colours: NO_COLOR unset or empty,
// and TERM a terminal with colours.
bool hostColoursAllowed();
// The command processor: COMSPEC, else tbcmd in the program directory
// (a set but empty COMSPEC counts as none).
const char* hostComspec();
// True when the user's locale (LC_CTYPE of the environment) writes
// Shift_JIS; the terminal and the file names are UTF-8 otherwise, the
// plain C locale of most terminals today included.
bool hostLocaleIsShiftJis();
// The file name a typed save name stands for: "~/" at its start is the
// home directory, and the Shift_JIS the console reads is written in the
// locale's encoding (Shift_JIS as it is, EUC-JP converted, else UTF-8). 0, or -1 when it does not fit in size or "~/" finds
// no HOME.
int hostSaveName(const char* typed, char* out, size_t size);
