// The page a file: URL of a directory shows: generated HTML in the host's
// text code, one link per entry, directories first, then files, each in
// name order, with its size and date, and a link to the parent directory.
// A name shows cut to a width and its control bytes as %XX; its link
// holds the whole name.
#pragma once

// Writes the listing of directory (a host path) to outPath. The links are
// relative: the page's URL ends with "/".
enum ListingResult {
  kListingWritten = 0,
  kListingUnreadable = -1,  // the directory cannot be read, or no memory
  kListingNotWritten = -2,  // the page cannot be written whole: *error says why (errno)
};
int writeDirectoryListing(const char* directory, const char* outPath, int* error);
