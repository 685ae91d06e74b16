// The program search over explicit places: a directory, then the absolute
// entries of a PATH list, the name as given and then in lower case. The
// child runner and the program's own path both look programs up this way.
#pragma once
#include <cstddef>

// name with a separator as given; otherwise in programDir (which may be ""
// or null), then along pathList. 0 with the path in out, -1 when nothing
// executable was found.
int findProgramIn(const char* name, const char* programDir, const char* pathList,
                  char* out, size_t size);
