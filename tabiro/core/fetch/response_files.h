// The files a retrieval reads and keeps: the response read around a body
// in a fresh unique work file (takeUniquePath, file_names.h), the response file kept with a page
// the cache may take, a cut body marked.
#pragma once

struct Document;

// Reads a response around a body copy; the copy goes when no document
// comes of it.
Document* readCopiedResponse(const char* url, const char* body, const char* header);
// The response file stays with a page the cache may take, under a name of
// its own (the fixed one is the next fetch's).
void keepResponse(Document* doc, const char* response);
// A cut page is shown for what came, says so, and never enters the cache
// as if it were the whole.
void markBodyCut(Document* doc);
