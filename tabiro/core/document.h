// Document: one loaded page (HTML, text, message or other data) and the
// operations the rest of the browser applies to it without knowing its
// kind: reading a response into one, release, content file, title, save.
// The HTML preparation and command expansion live in content.h.
#pragma once
#include <cstdint>

struct MediaType;

enum DocumentKind : int16_t {
  kHtmlDocument = 1,
  kTextDocument = 2,
  kMessageDocument = 3,
  kOtherDocument = 8,
};

// Paths are held in 80-byte fields (at most 79 characters).
constexpr int kPathFieldSize = 80;

struct Document {
  int16_t kind;
  const MediaType* mediaType;  // not owned
  char* contentType;           // owned copy of the received value, or null
  char* url;                   // owned; a fixed text for message documents
  // Save-format names in menu order, ended by a null entry; the first is
  // the default. Null: the document cannot be saved.
  const char* const* saveFormats;
  bool storable;  // made from a response; handed to the cache program
  char bodyPath[kPathFieldSize];
  // HTML only, empty until prepared (content.h). A path stays empty when
  // its file could not be kept, so a release removes only files this
  // document made.
  char textRenderingPath[kPathFieldSize];
  char linkListPath[kPathFieldSize];
  bool prepared;  // HTML only: the preparation has run; it never runs again
  const char* messageText;  // message documents only
};

// The fixed save-format lists.
extern const char* const kHtmlSaveFormats[];
extern const char* const kTextSaveFormats[];
extern const char* const kOtherSaveFormats[];
int saveFormatCount(const Document* doc);  // 0 when it cannot be saved

// A new document from a body file, an optional response header file and
// the requested URL (either may be null, not both). Null when there is no
// URL or memory runs out.
Document* readResponse(const char* url, const char* bodyPath,
                       const char* headerPath);
// Frees the record and removes its work files; message documents stay.
void releaseDocument(Document* doc);
const char* contentFile(const Document* doc);  // the body path, or null
// Valid until the next call. HTML pages are prepared first if needed.
const char* documentTitle(Document* doc);
// 0 on success; -1 for a document that cannot be saved, else the copy's
// result.
int saveDocument(Document* doc, const char* destination, int formatIndex);

// Media type of a URL by its file name's extension (text after the first
// dot of the last segment).
const MediaType* mediaTypeByExtension(const char* url);
