// The environment as the programs read it.
#pragma once

// The value of name, or null when it is not set.
const char* hostGetEnv(const char* name);
// The command processor: COMSPEC, else tbcmd in the program directory
// (a set but empty COMSPEC counts as none).
const char* hostComspec();
