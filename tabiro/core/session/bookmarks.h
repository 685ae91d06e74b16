// The bookmarks: the line AddBookmark appends to the user's bookmark page
// (bookmark_file.h says where it is).
#pragma once
#include <cstddef>

struct DataProblem;
struct Document;

// Appends the document's URL and title to the user's bookmark page (a
// document without a title of its own: its URL as it is shown, a
// user-info part as the mark; the link's URL stays whole). 0, or -1 with
// what stood in the way in *why; the file is as it was then.
int addBookmark(Document* doc, DataProblem* why);
// The same for the bookmark file at path, which must be a regular file
// (never one a symbolic link points to). 0, or -1 with the host's error
// number in *error.
int appendBookmark(const char* path, Document* doc, int* error);

// The bookmark line of url and title: "<A HREF=\"url\">title</A><BR>" and
// CR LF, with & < > " of the title and & " of the URL written as entity
// references, so that neither can end the link or start markup. A
// hostAlloc block the caller frees, *length its bytes; null without memory.
char* bookmarkLine(const char* url, const char* title, size_t* length);
