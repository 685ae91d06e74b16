// The browser's file names on the host: the program directory (the
// definition file and the pages beside the program) and the work directory
// (fixed work-file names and the unique "_TB_AA.AAA" names documents keep).
#pragma once

#include "platform/limits.h"  // kPathField, kWorkPrefixMax

// Where the browser's files are; the browser record holds the one in use.
struct FileNames {
  char programDir[kPathField];          // the running program's directory, with the separator
  char workPrefix[kWorkPrefixMax + 1];  // the run's work directory with the separator, or ""
};
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
FileNames* useFileNames(FileNames* part);
FileNames& currentFileNames();

// Takes the running program's path (argv0 is the fallback where the host
// cannot tell); the program directory is its directory part.
void setProgramPath(const char* argv0);
// Takes the program directory from the host's program arguments, which
// the caller has set.
void takeProgramDir();
// Program directory + name into out (kPathField bytes, bounded).
void programDirPath(const char* name, char* out);

// The work directory prefix: "" (current directory) or a directory ending
// in the separator, at most kWorkPrefixMax characters.
void setWorkPrefix(const char* prefix);
const char* workPrefix();
// prefix + name in a static buffer that the next call overwrites.
const char* workPath(const char* name);
// prefix + the first free "_TB_AA.AAA"-style name in a second static
// buffer, or null when no name is free. Nothing is created.
const char* uniqueWorkPath();
// A fresh unique work path into out (kPathField bytes); false when no
// name is free.
bool takeUniquePath(char* out);
// The bare unique name (at most 10 characters) into out; "" when none.
void uniqueWorkName(char* out);
