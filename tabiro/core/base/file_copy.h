// Copying a file the old way: through the command processor's own copy.
#pragma once

// What became of a copy.
enum CopyOutcome {
  kCopyNotRun = -1,      // no COMSPEC, a name it cannot say, or it cannot start
  kCopyDone = 0,         // the command processor finished the copy, status 0
  kCopyFailed = 1,       // it ended with another status or by a signal
  kCopyInterrupted = 2,  // CTRL+C ended it
};

// Copies source to destination through the command processor (COMSPEC
// /c copy ...). Only a copy it finished with status 0 is done; a
// destination that was not there before a failed copy is removed, so no
// half copy is taken for the file.
int copyFile(const char* source, const char* destination);
