// Document: one loaded page (HTML, text, message or other data) and the
// operations the rest of the browser applies to it without knowing its
// kind: reading a response into one, release, content file, title, save.
// The HTML preparation and command expansion live in content.h.
#pragma once
#include <cstddef>

#include "tabiro/core/base/document_record.h"

struct TextStream;

// The fixed save-format lists, each ended by a null.
const char* const* htmlSaveFormats();
const char* const* textSaveFormats();
const char* const* otherSaveFormats();
int saveFormatCount(const Document* doc);  // 0 when it cannot be saved

// A new document from a body file, an optional response header file and
// the requested URL (either may be null, not both). Null when there is no
// URL or memory runs out.
Document* readResponse(const char* url, const char* bodyPath,
                       const char* headerPath);
// The same with the header as an open stream (null: no header); the
// stream stays open.
Document* readResponseFrom(const char* url, const char* bodyPath, TextStream* header);
// Frees the record and removes its work files; message documents stay.
void releaseDocument(Document* doc);
// Every work file the document owns (the body and what its preparation
// kept) into paths; their count. What release removes, the back cache
// keeps and measures, so a new kind of file is named here once.
enum { kDocumentFilesMax = 8 };
int documentWorkFiles(const Document* doc, const char* paths[kDocumentFilesMax]);
// Valid until the next call. HTML pages are prepared first if needed.
const char* documentTitle(Document* doc);
// 0 on success; -1 for a document that cannot be saved, else the copy's
// result.
int saveDocument(Document* doc, const char* destination, int formatIndex);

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
