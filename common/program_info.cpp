// The standard options and the version line.
#include "common/program_info.h"

#include <cstring>

#include "platform/textstream.h"

const char kProgramVersion[] = TABIRO_VERSION;

// Compares whole words, case included, so "--helpful" or "-H" gives kNoStandardOption, as null
// does, and is left to the program's own option reading.
StandardOption standardOption(const char* arg) {
  if (!arg) return kNoStandardOption;
  if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) return kHelpOption;
  if (strcmp(arg, "--version") == 0) return kVersionOption;
  return kNoStandardOption;
}

void printVersion(const char* name) {
  textPrintf(textStdout(), "%s %s\n", name, kProgramVersion);
  textFlush(textStdout());
}
