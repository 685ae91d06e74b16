// The media type of a document, and the kind and save formats that follow
// from it: by the Content-Type, the URL's extension (the extension rules,
// then the system's mime.types), a local file's look, or the user's -T.
#pragma once
#include <cstddef>

#include "tabiro/core/base/document_record.h"

// doc's media type, kind and save formats for a response of contentType
// (null: none) at url: the Content-Type, else the extension rules, else
// the type the system's mime.types gives the extension (kept in
// systemType). A type the table does not know is text when it is textual.
void typeNewDocument(Document* doc, const char* contentType, const char* url);
// Media type of a URL by its file name's extension: the text after the
// first dot of the last segment, else after each later dot in turn.
const MediaType* mediaTypeByExtension(const char* url);
// The type the system's mime.types gives the extension (after the last
// dot) of the URL's file name: 0 with it in out, -1 (out "") for none.
int systemTypeOfUrl(const char* url, char* out, size_t size);
// A local file no rule names that reads as text becomes a text document.
void typeLocalText(Document* doc);
// The type the user gave (the dump's -T) replaces the one the document was
// read with: its media type, kind and save formats, and the Content-Type
// value a text's character set is read from. A type the table does not
// know is text when it is text/* or a text format, else data. Message
// documents stay. False when memory runs out (the document is unchanged).
bool retypeDocument(Document* doc, const char* contentType);
