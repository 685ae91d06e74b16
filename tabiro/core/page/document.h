// Document: one loaded page (HTML, text, message or other data) and the
// operations the rest of the browser applies to it without knowing its
// kind: reading a response into one, release, work files, title. Its
// media type and kind are document_types.h's, saving document_saving.h's,
// the HTML preparation content.h's.
#pragma once
#include <cstddef>

#include "tabiro/core/base/document_record.h"

struct TextStream;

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
// keeps and measures, so a new kind of file is named here once. A
// borrowed body is among them (the back cache checks it is unchanged)
// but release leaves it and the back cache counts no room for it.
enum { kDocumentFilesMax = 10 };
int documentWorkFiles(const Document* doc, const char* paths[kDocumentFilesMax]);
// Valid until the next call. HTML pages are prepared first if needed.
const char* documentTitle(Document* doc);
