// The bookmark appender: one line per bookmark at the end of the bookmark
// page beside the program.
#pragma once

struct Document;

// Appends the document's URL and title to the bookmark file; silently
// nothing when the file cannot be opened.
void addBookmark(Document* doc);
// The same for the bookmark file at path.
void appendBookmark(const char* path, Document* doc);
