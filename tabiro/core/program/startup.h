// Start-up and shutdown: the machine type, the definition files, the
// terminal, the work directory, the start URL and the cache program. The
// command line is command_line.h's.
#pragma once
#include <cstdint>

#include "platform/machine.h"  // machineType(), setMachineType()

struct StartOptions;

// 0x0F detects (ROM test, then port test); any other value stays.
uint8_t detectMachineType(uint8_t value);

// Start-up for the screens: the machine type, the definition file, the
// terminal and keyboard check, the work directory, the start URL and the
// cache program. 0: go on and open startUrl; otherwise the run ends with
// *exitStatus (definition error, no terminal, no keyboard, no work
// directory, no memory). *startUrl is a host string for the caller to free.
int startUp(const StartOptions* options, char** startUrl, int* exitStatus);
// Start-up for a run that writes its page out: the definition file and the
// work directory; no terminal, no keyboard, no cache program. 0, or -1
// with *exitStatus.
int startUnattended(const StartOptions* options, int* exitStatus);
// The end of the run: the cache program, the work directory.
void shutDown();
// The terminal could not be taken after start-up: shuts down, says there is
// no keyboard and gives the exit status.
int shutDownWithoutKeyboard();
