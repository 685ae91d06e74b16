// Start-up and shutdown: the command line, the machine type, the program
// and work directories, the start URL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"   // kPathField, kWorkPrefixMax
#include "platform/machine.h"  // machineType(), setMachineType()

struct StartOptions {
  const char* definitionFile;  // null: TABIRO.DEF beside the program
  const char* startUrl;        // null: the home page
  const char* responseHeader;  // the /R path; null without a URL
  bool dFlag;                  // /D: accepted, read by nothing
};

enum { kCommandLineOk = 0, kCommandLineUsage = 1 };
// Fills *out from argv[1..]; kCommandLineUsage on a bad option or a
// second URL (nothing printed).
int parseCommandLine(int argc, char** argv, StartOptions* out);
void printUsage();
enum { kUsageStatus = 1 };

// 0x0F detects (ROM test, then port test); any other value stays.
uint8_t detectMachineType(uint8_t value);

// The first screen's URL: the /R form "ngres:///" + url[8..] + "?" + path,
// the URL the argument means (url_forms.h: a URL, a local path, a host),
// or home, the home page URL. A host string (hostFree), null without memory.
char* buildStartUrl(const StartOptions* options, const char* home);

// Start-up: the machine type, the command line, the definition file, the
// keyboard check, the work directory, the start URL and the cache program.
// 0: go on and open startUrl; otherwise the run ends with *exitStatus
// (usage, definition error, no keyboard, no work directory, no memory).
// *startUrl is a host string for the caller to free.
int startUp(int argc, char** argv, char** startUrl, int* exitStatus);
// The end of the run: the cache program, the work directory.
void shutDown();
// The terminal could not be taken after start-up: shuts down, says there is
// no keyboard and gives the exit status.
int shutDownWithoutKeyboard();
