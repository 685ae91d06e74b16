// The user's private folder (the data folder that holds the bookmarks and
// the cookie jar): the one check that it is the user's own and closed to
// everyone else, used by the browser and the fetch program alike.
#pragma once

// What keeps a folder from being private; kFolderPrivate when nothing does.
enum PrivateFolderProblem {
  kFolderPrivate = 0,
  kFolderUnusable,      // it cannot be looked at or made (hostLastError says why)
  kFolderNotDirectory,  // a file or another kind of entry
  kFolderSymlink,       // a symbolic link, wherever it points
  kFolderNotOwned,      // another user's
  kFolderOpenToOthers,  // its group or others have some access
};

// Checks path itself, never what a symbolic link there points to. *mode
// (may be null) gets the folder's permission bits when it could be seen.
PrivateFolderProblem hostCheckPrivateFolder(const char* path, unsigned* mode);
// The same after making path (with every missing parent, 0700) when it is
// not there.
PrivateFolderProblem hostPreparePrivateFolder(const char* path, unsigned* mode);
