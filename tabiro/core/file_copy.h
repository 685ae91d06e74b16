// Copying a file the old way: through the command processor's own copy.
#pragma once

// Copies source to destination through the command processor (COMSPEC
// /c copy ...). 0 when the destination then exists; non-zero when there is
// no COMSPEC, the line is over 123 characters, the shell cannot run, or
// the destination is missing afterwards.
int copyFile(const char* source, const char* destination);
