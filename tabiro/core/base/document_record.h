// The Document record: what one loaded page is made of, and the one
// accessor every handler needs. The operations on it live in document.h;
// the handlers of one kind (content.h) see only this record.
#pragma once
#include <cstdint>

#include "platform/limits.h"

struct FormSet;

// Room for a character set's name, its end included.
inline constexpr int kPageCharsetField = 32;
struct MediaType;
// Room for a media type's name from the system's files: the longest real
// ones (office formats) take some 75 characters.
inline constexpr int kSystemTypeField = 128;

enum DocumentKind : int16_t {
  kHtmlDocument = 1,
  kTextDocument = 2,
  kMessageDocument = 3,
  kOtherDocument = 8,
};

struct Document {
  int16_t kind;
  const MediaType* mediaType;  // not owned
  char* contentType;           // owned copy of the received value, or null
  // The type the system's mime.types gives the file's extension when no
  // rule types it (the system's viewers are looked up by it); "" for none.
  char systemType[kSystemTypeField];
  char* url;                   // owned; a fixed text for message documents
  char* saveName;              // owned: Content-Disposition's file name (Shift_JIS), or null
  // Save-format names in menu order, ended by a null entry; the first is
  // the default. Null: the document cannot be saved.
  const char* const* saveFormats;
  bool storable;  // made from a response; handed to the cache program
  // A POST a redirect (301, 302, 303) turned into a GET: the page is the
  // answer to a GET of url, as the fetch program's X-Real-Method says.
  bool redirectedToGet;
  bool bodyCut;   // a fetch limit stopped the body: it is the part that came
  // The body as it came is the user's own file (a local page read where it
  // lies, by its real path): never removed, and it takes no room of the
  // browser's. A document read unpacked from it (packedPath the user's
  // file) reads a body of its own.
  bool bodyBorrowed;
  char bodyPath[kPathField];
  // Empty until prepared (content.h; readable_text.h for a converted
  // text). A path stays empty when its file could not be kept, so a
  // release removes only files this document made.
  char textRenderingPath[kPathField];
  char linkListPath[kPathField];
  char fragmentListPath[kPathField];  // each link's fragment, a line per link
  char anchorsPath[kPathField];       // "ROW NAME" for each id and <a name>
  char attributesPath[kPathField];    // how the rendering shows: its runs by row and column
  // A page with forms or a refresh keeps the converter's description and
  // its marked page, so that the controls can be shown with new values.
  char formsPath[kPathField];
  char markedPagePath[kPathField];
  // A fetched page: its response file (status line and headers) as it
  // came, for the cache; empty for other documents.
  char responsePath[kPathField];
  // A document sent compressed by its name (packed_body.h): the bytes as
  // they came, while bodyPath holds them unpacked; empty for any other.
  char packedPath[kPathField];
  FormSet* forms;  // owned: the controls with the user's values, read on first use
  bool prepared;  // HTML only: the preparation has run; it never runs again
                  // (but for a new layout, content.h); TEXT: the conversion has run
  // Only a prefix of a large document is prepared yet (its first screen):
  // HTML laid out (content.h), markedPagePath holding the whole marked
  // page for the rest; TEXT converted (readable_text.h), the rest read
  // from the body again.
  bool restPending;
  int16_t layoutColumns;  // HTML: the text columns of the rendering
  char pageCharset[kPageCharsetField];  // HTML: the set the converter read it in, or empty
  // Message documents; and an HTML page whose preparation failed, whose
  // view shows preparationFailure (owned) in place of its text.
  const char* messageText;
  char* preparationFailure;
  // A message made for one failure (its text the failure's own): freed
  // with the document; null for the fixed message documents.
  char* ownedMessage;
};

// The body path, or null for a message document.
inline const char* contentFile(const Document* doc) {
  if (doc == nullptr || doc->kind == kMessageDocument) return nullptr;
  return doc->bodyPath;
}
// The body as it came, for the cache: the packed bytes of a document read
// unpacked, else the body; null for a message document.
inline const char* receivedBody(const Document* doc) {
  if (doc == nullptr || doc->kind == kMessageDocument) return nullptr;
  return doc->packedPath[0] ? doc->packedPath : doc->bodyPath;
}
// The user's own file among the document's, or null: the body as it came
// when it is borrowed. Compared by address with the paths of
// documentWorkFiles.
inline const char* borrowedFile(const Document* doc) {
  return doc != nullptr && doc->bodyBorrowed ? receivedBody(doc) : nullptr;
}
