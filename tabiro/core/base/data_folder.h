// The user's data folder, $XDG_DATA_HOME/tabiro (else ~/.local/share/
// tabiro): where it is, making it on first use, the private-folder check
// every use passes, the opening of the user's files in it and the note
// that says what stands in the way.
#pragma once
#include <cstddef>

#include "platform/limits.h"
#include "platform/private_folder.h"

// Why the data folder or a file in it cannot be used; nothing is wrong
// while folder is kFolderPrivate and file is null.
struct DataProblem {
  PrivateFolderProblem folder = kFolderPrivate;  // kFolderPrivate: the folder is fine
  unsigned mode = 0;     // the folder's permission bits, when it could be seen
  int error = 0;         // the host's error number (of the file, when file is set)
  const char* file = nullptr;  // the file's name in the folder; null: the folder is wrong
  char folderPath[kHostPathField] = {};  // the folder, named in the note
};

// The folder's path: 0, or -1 when neither variable names a place or it
// does not fit in size.
int dataFolderPath(char* out, size_t size);
// The same into why->folderPath, made 0700 when missing, then checked: 0,
// or -1 with the rest of *why.
int prepareDataFolder(DataProblem* why);
// A file of the folder named name, opened as hostOpenOwnFile does (never
// through a symbolic link, never waiting on a FIFO, regular files only):
// the handle, or -1 with *why.
int openDataFile(const char* path, const char* name, int access, DataProblem* why);
// What is wrong, for the user, with the folder's path at the end (it is
// what the bottom line cuts first).
void dataProblemText(const DataProblem& why, char* out, size_t size);
