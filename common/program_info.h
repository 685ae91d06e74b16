// What every program of the system answers the same way on its command
// line: --help and -h ask for the usage, --version for the name and
// version. Each program reads its own options; these words mean the same
// in all six.
#pragma once

// The version of this build (the CMake project's).
extern const char kProgramVersion[];

enum StandardOption { kNoStandardOption, kHelpOption, kVersionOption };

// What arg asks for: "--help" and "-h" the usage, "--version" the version.
StandardOption standardOption(const char* arg);

// "NAME VERSION\n" on standard output, flushed.
void printVersion(const char* name);
