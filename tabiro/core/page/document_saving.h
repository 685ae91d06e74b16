// Saving a document: the formats each kind offers, and the copy of the
// body or of the text as it is read.
#pragma once

#include "tabiro/core/base/document_record.h"

// The fixed save-format lists, each ended by a null.
const char* const* htmlSaveFormats();
const char* const* textSaveFormats();
const char* const* otherSaveFormats();
int saveFormatCount(const Document* doc);  // 0 when it cannot be saved
// The list of a kind (kHtmlDocument, kTextDocument, kOtherDocument); null
// for a kind that cannot be saved.
const char* const* saveFormatsOf(int16_t kind);
// The list of a page or a text read unpacked (packed_body.h): first the
// bytes as they came, then the text as it is read, and for a page the page
// unpacked; null for any other kind. Format 0 stays the body as it came
// and 1 the text, as SaveText asks.
const char* const* packedSaveFormatsOf(int16_t kind);
// 0 on success; -1 for a document that cannot be saved, else the copy's
// result.
int saveDocument(Document* doc, const char* destination, int formatIndex);
