// The user's bookmark page: its place in the data folder (data_folder.h)
// and its making from the page shipped beside the program.
#pragma once
#include <cstddef>

#include "tabiro/core/base/data_folder.h"

// The page's name in the data folder.
inline constexpr char kBookmarkName[] = "BOOKMARK.HTM";

// Where the user's bookmark page is: $XDG_DATA_HOME/tabiro/BOOKMARK.HTM,
// else ~/.local/share/tabiro/BOOKMARK.HTM. 0, or -1 when neither variable
// names a place or the path does not fit in size.
int userBookmarkPath(char* out, size_t size);
// The same, made when missing: the folder 0700, the file 0600 holding the
// page shipped beside the program (an empty file when none ships). A
// folder that is not private, or a page there that is no regular file of
// its own (a symbolic link, a FIFO), is not used. 0, or -1 with *why.
int prepareUserBookmarks(char* out, size_t size, DataProblem* why);
