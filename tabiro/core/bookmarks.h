// The bookmarks: the user's own bookmark page, made from the shipped one on
// first use, and the line AddBookmark appends to it.
#pragma once
#include <cstddef>

struct Document;

// Where the user's bookmark page is: $XDG_DATA_HOME/tabiro/BOOKMARK.HTM,
// else ~/.local/share/tabiro/BOOKMARK.HTM. 0, or -1 when neither variable
// names a place or the path does not fit in size.
int userBookmarkPath(char* out, size_t size);
// The same, made when missing: the folder 0700, the file 0600 holding the
// page shipped beside the program (an empty file when none ships). 0, or
// -1 with the host's error number in *error.
int prepareUserBookmarks(char* out, size_t size, int* error);

// Appends the document's URL and title to the user's bookmark page. 0, or
// -1 with the host's error number in *error; the file is as it was then.
int addBookmark(Document* doc, int* error);
// The same for the bookmark file at path, which must exist.
int appendBookmark(const char* path, Document* doc, int* error);

// The bookmark line of url and title: "<A HREF=\"url\">title</A><BR>" and
// CR LF, with & < > " of the title and & " of the URL written as entity
// references, so that neither can end the link or start markup. A
// hostAlloc block the caller frees, *length its bytes; null without memory.
char* bookmarkLine(const char* url, const char* title, size_t* length);
