// Documents: reading a response into one, and the operations every kind
// answers (release, content file, title, save), one switch per operation.
#include "tabiro/core/page/document.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/disposition.h"
#include "common/field_list.h"
#include "common/strings.h"
#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/text_table.h"
#include "platform/textstream.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/mime_types_file.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/page_title.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/page/text_sniff.h"
#include "tabiro/texts.h"

const char* const* htmlSaveFormats() {
  static const char* const list[] = {tabiroText(kHtmlFileFormatText),
                                     tabiroText(kTextFileFormatText), nullptr};
  return list;
}

const char* const* textSaveFormats() {
  static const char* const list[] = {tabiroText(kTextFileFormatText), nullptr};
  return list;
}

const char* const* otherSaveFormats() {
  static const char* const list[] = {tabiroText(kAnyFileFormatText), nullptr};
  return list;
}

int saveFormatCount(const Document* doc) {
  int n = 0;
  if (doc != nullptr && doc->saveFormats != nullptr)
    while (doc->saveFormats[n] != nullptr) ++n;
  return n;
}

namespace {

// The status line is dropped; every other line goes in whole, trimmed.
void readHeaderLines(TextStream* in, FieldReader* reader) {
  size_t length = 0;
  char* status = textReadLine(in, &length);
  if (status == nullptr) return;
  free(status);
  while (char* line = textReadLine(in, &length)) {
    addFieldLine(reader, trimRight(line));
    free(line);
  }
}

// Null when the list block cannot be had. The header comes from the open
// stream, else from the file at headerPath, opened after the list block.
FieldList* readHeader(TextStream* stream, const char* headerPath) {
  FieldList* list = nullptr;
  FieldReader reader;
  if (openFieldList(&reader, &list) != 0) return nullptr;
  TextStream* in = stream ? stream : headerPath ? textOpen(headerPath, "r") : nullptr;
  if (in != nullptr) readHeaderLines(in, &reader);
  if (in != nullptr && in != stream) textClose(in);
  addFieldLine(&reader, "");
  closeFieldReader(&reader);
  return list;
}

int16_t kindOf(const MediaType* type) {
  switch (type->id) {
    case kHtmlId: return kHtmlDocument;
    case kTextId: return kTextDocument;
    default: return kOtherDocument;
  }
}

const char* const* saveFormatsOf(int16_t kind) {
  switch (kind) {
    case kHtmlDocument: return htmlSaveFormats();
    case kTextDocument: return textSaveFormats();
    case kOtherDocument: return otherSaveFormats();
    default: return nullptr;
  }
}

// Types that are text to read though the table has no entry for them:
// every text/* and the data formats written as text.
constexpr const char* kTextualTypes[] = {
    "application/json", "application/xml", "application/javascript",
    "application/x-javascript", "application/ecmascript",
};

// The bare type of a Content-Type value: up to its first ";" or blank.
size_t bareTypeLength(const char* contentType) { return strcspn(contentType, " \t;"); }

bool isTextualType(const char* contentType) {
  size_t n = bareTypeLength(contentType);
  if (n > 5 && strncasecmp(contentType, "text/", 5) == 0) return true;
  for (const char* name : kTextualTypes)
    if (n == strlen(name) && strncasecmp(contentType, name, n) == 0) return true;
  return false;
}

// A type the table has no entry for: text when it is textual, else unknown.
const MediaType* entryOrText(const char* typeName) {
  const MediaType* type = mediaTypeFor(typeName);
  if (type->id == kUnknownId && isTextualType(typeName)) type = mediaTypeFor("text/plain");
  return type;
}

// The Content-Type, else the extension rules, else the type the system's
// mime.types gives the extension (kept in systemType).
const MediaType* chooseMediaType(const char* contentType, const char* url,
                                 char* systemType, size_t size) {
  const MediaType* type = contentType ? entryOrText(contentType) : nullptr;
  if (type == nullptr || type->id == kUnknownId) type = mediaTypeByExtension(url);
  if (type->id != kUnknownId || contentType) return type;
  return systemTypeOfUrl(url, systemType, size) == 0 ? entryOrText(systemType) : type;
}

Document* makeDocument(const char* url, const char* contentType,
                       const char* bodyPath) {
  auto* doc = static_cast<Document*>(hostAlloc(sizeof(Document)));
  if (doc == nullptr) return nullptr;
  memset(doc, 0, sizeof *doc);
  doc->mediaType = chooseMediaType(contentType, url, doc->systemType, sizeof doc->systemType);
  doc->kind = kindOf(doc->mediaType);
  doc->saveFormats = saveFormatsOf(doc->kind);
  doc->storable = true;
  // A redirect's X-Real-URI enters here: its control bytes are escaped.
  doc->url = visibleTextCopy(url);
  doc->contentType = contentType ? visibleTextCopy(contentType) : nullptr;  // shown in PageInfo
  boundedCopy(doc->bodyPath, sizeof doc->bodyPath, bodyPath ? bodyPath : "");
  if (doc->url == nullptr || (contentType && doc->contentType == nullptr)) {
    releaseDocument(doc);
    return nullptr;
  }
  return doc;
}

// The file name a Content-Disposition offers, in the Shift_JIS the
// browser shows; null when there is none or no memory.
char* offeredName(const char* disposition) {
  char name[kHostNameMax + 1];
  bool utf8 = false;
  if (!disposition || dispositionFileName(disposition, name, sizeof name, &utf8) != 0)
    return nullptr;
  if (!utf8) return hostStrdup(name);
  char sjis[sizeof name];
  utf8ToCp932(name, sjis, sizeof sjis);
  return hostStrdup(sjis);
}

// The document of a header's fields (freed here); null without a list.
Document* responseDocument(const char* url, const char* bodyPath, FieldList* list) {
  if (list == nullptr) return nullptr;
  if (const char* realUrl = findField(&list, "x-real-uri")) url = realUrl;
  Document* doc = nullptr;
  if (url != nullptr) doc = makeDocument(url, findField(&list, "content-type"), bodyPath);
  if (doc) doc->saveName = offeredName(findField(&list, "content-disposition"));
  freeFieldList(&list);
  return doc;
}

}  // namespace

// The text after each dot of the last segment in turn, the first dot
// first: "ch01.ja.html" tries "ja.html", then "html"; "a.tar.gz" finds a
// "tar.gz" rule before a "gz" one. The first that a rule types wins.
const MediaType* mediaTypeByExtension(const char* url) {
  UrlParts parts;
  splitUrl(url ? url : "", &parts);
  const MediaType* unknown = mediaTypeList();
  const char* name = parts.fileName;
  const char* end = name + parts.fileNameLength;
  for (const char* p = name; p < end; ++p) {
    if (*p != '.') continue;
    char* extension = hostStrndup(p + 1, size_t(end - p - 1));
    if (extension == nullptr) return unknown;
    const MediaType* type = mediaTypeForExtension(extension);
    hostFree(extension);
    if (type != unknown) return type;
  }
  return unknown;
}

int systemTypeOfUrl(const char* url, char* out, size_t size) {
  UrlParts parts;
  splitUrl(url ? url : "", &parts);
  const char* name = parts.fileName;
  const char* dot = nullptr;
  for (const char* p = name; p < name + parts.fileNameLength; ++p)
    if (*p == '.') dot = p;
  if (!dot || dot + 1 == name + parts.fileNameLength) return -1;
  char* extension = hostStrndup(dot + 1, size_t(name + parts.fileNameLength - dot - 1));
  int rc = extension ? systemTypeForExtension(extension, out, size) : -1;
  hostFree(extension);
  if (rc != 0) out[0] = '\0';
  return rc;
}

void typeLocalText(Document* doc) {
  if (doc == nullptr || doc->kind != kOtherDocument || doc->mediaType != mediaTypeList()) return;
  if (!fileLooksLikeText(doc->bodyPath)) return;
  doc->mediaType = mediaTypeFor("text/plain");
  doc->kind = kTextDocument;
  doc->saveFormats = saveFormatsOf(kTextDocument);
}

bool retypeDocument(Document* doc, const char* contentType) {
  if (doc == nullptr || doc->kind == kMessageDocument || contentType == nullptr) return true;
  char* copy = visibleTextCopy(contentType);
  if (copy == nullptr) return false;
  const MediaType* type = mediaTypeFor(contentType);
  if (type->id == kUnknownId && isTextualType(contentType)) type = mediaTypeFor("text/plain");
  hostFree(doc->contentType);
  doc->contentType = copy;
  doc->mediaType = type;
  doc->kind = kindOf(type);
  doc->saveFormats = saveFormatsOf(doc->kind);
  return true;
}

Document* readResponse(const char* url, const char* bodyPath,
                       const char* headerPath) {
  if (url == nullptr && headerPath == nullptr) return nullptr;
  return responseDocument(url, bodyPath, readHeader(nullptr, headerPath));
}

Document* readResponseFrom(const char* url, const char* bodyPath, TextStream* header) {
  return responseDocument(url, bodyPath, readHeader(header, nullptr));
}

int documentWorkFiles(const Document* doc, const char* paths[kDocumentFilesMax]) {
  if (doc == nullptr || doc->kind == kMessageDocument) return 0;
  const char* owned[] = {doc->bodyPath, doc->textRenderingPath, doc->linkListPath,
                         doc->fragmentListPath, doc->anchorsPath, doc->formsPath,
                         doc->markedPagePath, doc->responsePath};
  static_assert(sizeof owned / sizeof owned[0] <= kDocumentFilesMax, "room for every file");
  int n = 0;
  for (const char* path : owned)
    if (path[0] != '\0') paths[n++] = path;
  return n;
}

void releaseDocument(Document* doc) {
  if (doc != nullptr && doc->kind == kMessageDocument && doc->ownedMessage) {
    hostFree(doc->ownedMessage);
    hostFree(doc);
    return;
  }
  if (doc == nullptr || doc->kind == kMessageDocument) return;
  const char* paths[kDocumentFilesMax];
  for (int i = 0, n = documentWorkFiles(doc, paths); i < n; ++i) hostDelete(paths[i]);
  releaseFormSet(doc->forms);
  hostFree(doc->contentType);
  hostFree(doc->preparationFailure);
  hostFree(doc->saveName);
  hostFree(doc->url);
  hostFree(doc);
}

const char* documentTitle(Document* doc) {
  switch (doc->kind) {
    case kHtmlDocument: return pageTitle(doc);
    case kMessageDocument: return tabiroText(kMessageTitleText);
    default: return doc->url;
  }
}

namespace {

int saveHtml(Document* doc, const char* destination, int formatIndex) {
  if (formatIndex == 0) return copyFile(doc->bodyPath, destination);
  const char* rendering = textRendering(doc);
  if (rendering == nullptr || rendering[0] == '\0') return -1;
  return copyFile(rendering, destination);
}

// Format 0 (SaveSrc) is the body as it came; any other (SaveText) the
// text as it is read, converted when it was in another set.
int saveText(Document* doc, const char* destination, int formatIndex) {
  return copyFile(formatIndex == 0 ? doc->bodyPath : readableText(doc), destination);
}

}  // namespace

int saveDocument(Document* doc, const char* destination, int formatIndex) {
  switch (doc->kind) {
    case kHtmlDocument: return saveHtml(doc, destination, formatIndex);
    case kTextDocument: return saveText(doc, destination, formatIndex);
    case kMessageDocument: return -1;
    default: return copyFile(doc->bodyPath, destination);
  }
}
