// The run settings and where they come from: the command line (a file and
// a base URL) or an order file ("@path", its fields in
// protocol/tagsift_order.h).
#pragma once

#include "common/field_list.h"

struct CommandLine {
  const char* target;     // first plain argument, or null
  const char* baseUrl;    // second plain argument, or null
  const char* orderPath;  // the last "@path", or null
  const char* unknown;    // the first option that is not --help, -h or --version
  int standard;           // a StandardOption (common/program_info.h) asked for
};

struct RunSettings {
  const char* target;        // null when none was given
  const char* baseUrl;       // null when none was given
  const char* outputPrefix;  // "" by default
  const char* fragmentPath;  // where the links' fragments go; null: nowhere
};

// 0, or -1 when the usage text is due (an option, a third plain argument,
// or neither an order file nor a target). --help, -h and --version are 0
// with line->standard set, whatever else the line holds.
int parseCommandLine(int argc, char** argv, CommandLine* line);

// Reads the order file into *holder (null when it could not be opened or
// no list could be had), printing the open, bad-line and memory messages.
// The fields read before a fault stay.
void readOrderFile(const char* path, FieldList** holder);

// The settings of the run: the order file's alone when one was named.
RunSettings settingsFrom(const CommandLine& line, FieldList* const* order);
