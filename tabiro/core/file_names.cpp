// The program directory and the work-file names, with the search for a
// free unique name.
#include "tabiro/core/file_names.h"

#include <cstdio>
#include <cstring>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

const char kUniquePattern[] = "_TB_AA.AAA";
const int kUniqueLetters[] = {4, 5, 7, 8, 9};  // positions of the five letters

char gProgramDir[kPathField];
char gWorkPrefix[kWorkPrefixMax + 1];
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

void takeProgramDir() { boundedCopy(gProgramDir, sizeof gProgramDir, hostProgramDir()); }

void programDirPath(const char* name, char* out) {
  boundedCopy(out, kPathField, gProgramDir);
  size_t used = strlen(out);
  boundedCopy(out + used, kPathField - used, name);
}

void setWorkPrefix(const char* prefix) { boundedCopy(gWorkPrefix, sizeof gWorkPrefix, prefix); }
const char* workPrefix() { return gWorkPrefix; }

const char* workPath(const char* name) {
  snprintf(gWorkPathBuffer, sizeof gWorkPathBuffer, "%s%s", gWorkPrefix, name);
  return gWorkPathBuffer;
}

const char* uniqueWorkPath() {
  char name[sizeof kUniquePattern];
  if (!findUniqueName(name)) return nullptr;
  snprintf(gUniquePathBuffer, sizeof gUniquePathBuffer, "%s%s", gWorkPrefix, name);
  return gUniquePathBuffer;
}

void uniqueWorkName(char* out) {
  char name[sizeof kUniquePattern];
  boundedCopy(out, sizeof name, findUniqueName(name) ? name : "");
}
