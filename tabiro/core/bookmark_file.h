// The user's bookmark page: its place under the XDG data directory and
// its making from the page shipped beside the program.
#pragma once
#include <cstddef>

// Where the user's bookmark page is: $XDG_DATA_HOME/tabiro/BOOKMARK.HTM,
// else ~/.local/share/tabiro/BOOKMARK.HTM. 0, or -1 when neither variable
// names a place or the path does not fit in size.
int userBookmarkPath(char* out, size_t size);
// The same, made when missing: the folder 0700, the file 0600 holding the
// page shipped beside the program (an empty file when none ships). 0, or
// -1 with the host's error number in *error.
int prepareUserBookmarks(char* out, size_t size, int* error);
