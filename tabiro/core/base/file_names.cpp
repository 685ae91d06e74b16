// The program directory and the work-file names, with the search for a
// free unique name.
#include "tabiro/core/base/file_names.h"

#include <cstdio>
#include <cstring>

#include "common/installed.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

const char kUniquePattern[] = "_TB_AA.AAA";
const int kUniqueLetters[] = {4, 5, 7, 8, 9};  // positions of the five letters

// The result buffers of workPath and uniqueWorkPath, which hand out paths
// that the next call overwrites.
char gWorkPathBuffer[kPathField];
char gUniquePathBuffer[kPathField];

// Steps to the next candidate, last letter fastest. False after "ZZ.ZZZ".
bool nextCandidate(char* name) {
  for (int i = 4; i >= 0; --i) {
    char& c = name[kUniqueLetters[i]];
    if (c < 'Z') {
      ++c;
      return true;
    }
    c = 'A';
  }
  return false;
}

// The first free name into name (11 bytes); false when none is free.
bool findUniqueName(char* name) {
  memcpy(name, kUniquePattern, sizeof kUniquePattern);
  do {
    if (!hostFileExists(workPath(name))) return true;
  } while (nextCandidate(name));
  return false;
}

}  // namespace

void setProgramPath(const char* argv0) {
  char* argv[] = {const_cast<char*>(argv0), nullptr};
  hostSetProgramArgs(1, argv);
  takeProgramDir();
}

void takeProgramDir() {
  char* dir = currentFileNames().programDir;
  boundedCopy(dir, sizeof FileNames::programDir, hostProgramDir());
}

void programDirPath(const char* name, char* out) {
  boundedCopy(out, kPathField, currentFileNames().programDir);
  size_t used = strlen(out);
  boundedCopy(out + used, kPathField - used, name);
}

void setWorkPrefix(const char* prefix) {
  boundedCopy(currentFileNames().workPrefix, sizeof FileNames::workPrefix, prefix);
}
const char* workPrefix() { return currentFileNames().workPrefix; }

const char* workPath(const char* name) {
  snprintf(gWorkPathBuffer, sizeof gWorkPathBuffer, "%s%s", workPrefix(), name);
  return gWorkPathBuffer;
}

const char* uniqueWorkPath() {
  char name[sizeof kUniquePattern];
  if (!findUniqueName(name)) return nullptr;
  snprintf(gUniquePathBuffer, sizeof gUniquePathBuffer, "%s%s", workPrefix(), name);
  return gUniquePathBuffer;
}

void uniqueWorkName(char* out) {
  char name[sizeof kUniquePattern];
  boundedCopy(out, sizeof name, findUniqueName(name) ? name : "");
}

bool takeUniquePath(char* out) {
  const char* path = uniqueWorkPath();
  if (path == nullptr) return false;
  boundedCopy(out, kPathField, path);
  return true;
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<FileNames> gFileNames("browser record");

}  // namespace

FileNames* useFileNames(FileNames* part) { return gFileNames.install(part); }
FileNames& currentFileNames() { return gFileNames.get(); }
